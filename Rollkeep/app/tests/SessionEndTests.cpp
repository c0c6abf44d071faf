#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "CatalogueInstance.h"
#include "CatalogueLocation.h"
#include "ContentView.h"
#include "DatabaseQueue.h"
#include "ExiftoolProgress.h"
#include "FilmRollWriter.h"
#include "LargeModelsBackup.h"
#include "MenuBar.h"
#include "ModelsBackupTransfer.h"
#include "MainWindow.h"
#include "Onboarding.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Marks the processes of one run: the application and every exiftool it starts.
const QString runMarkName = u"ROLLKEEP_TEST_RUN"_s;
const QString writeRollArgument = u"--write-roll"_s;
const QString quitWhileWritingArgument = u"--quit-while-writing"_s;
const QString quitAsTheWriteBeginsArgument = u"--quit-as-the-write-begins"_s;
const QString quitFromTheWelcomeArgument = u"--quit-from-the-welcome"_s;
const QString quitWhileImportingArgument = u"--quit-while-importing"_s;
const QString hangArgument = u"--hang"_s;
constexpr int waitLimit = 60000;

// The processes whose environment holds the run's mark.
QList<qint64> processesOfRun(const QString& mark)
{
    const QByteArray entry = (runMarkName + u'=' + mark).toUtf8();
    QList<qint64> found;
    QDirIterator entries(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        bool isNumber = false;
        const qint64 pid = entries.fileName().toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile environ(entries.filePath() + u"/environ"_s);
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

QStringList temporaryFilesIn(const QString& folder)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(u"_exiftool_tmp"_s))
            found.append(path);
    }
    return found;
}

// Child mode: the application, writing one roll, says "writing" once
// exiftool has written an image, and runs until it is told to end.
int writeRollUntilEnded(int argc, char* argv[], qint64 rollID)
{
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);
    RollkeepApp rollkeep;
    ActivityManager& activity = rollkeep.activityManager();
    activity.writeMetadata(rollID);
    std::shared_ptr<ExiftoolProgress> progress = activity.writer(rollID).progress();
    QObject::connect(progress.get(), &ExiftoolProgress::changed, &application, [progress] {
        static bool said = false;
        if (!said && progress->completedUnitCount() > 0) {
            said = true;
            std::fputs("writing\n", stdout);
            std::fflush(stdout);
        }
    });
    return application.exec();
}

// Child mode: the application as its executable assembles it, writing one
// roll; once exiftool has written an image (or, `atOnce`, as soon as the
// write has begun), Ctrl+Q is pressed in the main window. Says "finishing"
// when the quit is held for the write.
int quitWhileWriting(int argc, char* argv[], qint64 rollID, bool atOnce)
{
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);
    CatalogueInstance instance(CatalogueLocation::databaseURL());
    if (instance.claim() != CatalogueInstance::Claim::first)
        return 3;
    RollkeepApp rollkeep;
    QObject::connect(&rollkeep, &RollkeepApp::finishingWritesBeforeQuit, &instance,
                     &CatalogueInstance::answerFinishing);
    QObject::connect(&rollkeep, &RollkeepApp::finishingWritesBeforeQuit, &application, [] {
        std::fputs("finishing\n", stdout);
        std::fflush(stdout);
    });
    rollkeep.showMainWindow();
    ActivityManager& activity = rollkeep.activityManager();
    activity.writeMetadata(rollID);
    const auto pressCtrlQ = [&rollkeep] {
        QApplication::setActiveWindow(rollkeep.mainWindow());
        QTest::keyClick(rollkeep.mainWindow(), Qt::Key_Q, Qt::ControlModifier);
    };
    std::shared_ptr<ExiftoolProgress> progress = activity.writer(rollID).progress();
    if (atOnce) {
        QTimer::singleShot(0, &application, pressCtrlQ);
    } else {
        QObject::connect(progress.get(), &ExiftoolProgress::changed, &application, [progress, pressCtrlQ] {
            static bool pressed = false;
            if (pressed || progress->completedUnitCount() == 0)
                return;
            pressed = true;
            pressCtrlQ();
        });
    }
    const int status = application.exec();
    instance.stopAnswering();
    return status;
}

// Child mode: a first start, its welcome sheet up, left by `gesture`
// ("ctrl+q", "close main window"); the sheet's own ways out that are not
// Skip or Finish (Escape, closing it) are tried first and change nothing.
int quitFromTheWelcome(int argc, char* argv[], const QString& gesture)
{
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);
    RollkeepApp rollkeep;
    rollkeep.showMainWindow();
    QTimer::singleShot(0, &application, [&rollkeep, gesture] {
        Onboarding* sheet = rollkeep.onboardingSheet();
        if (!sheet || !QTest::qWaitForWindowActive(sheet))
            QCoreApplication::exit(4);
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->close();
        QCoreApplication::processEvents();
        if (!rollkeep.onboardingSheet() || !sheet->isVisible())
            QCoreApplication::exit(5);
        std::fputs("welcome stays\n", stdout);
        std::fflush(stdout);
        if (gesture == u"ctrl+q")
            QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
        else
            rollkeep.mainWindow()->close();
    });
    return application.exec();
}

// Child mode: the application imports a large models backup from the File
// menu's step; once its note shows the first records placed, the run is
// ended by `gesture` ("ctrl+q" to the focused widget, "sigterm").
int quitWhileImporting(int argc, char* argv[], const QString& backupPath, const QString& gesture)
{
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);
    RollkeepApp rollkeep;
    rollkeep.showMainWindow();
    ModelsBackupTransfer* backup = rollkeep.menuBar()->backup();
    backup->importBackup(backupPath);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &application, [&watch, backup, gesture] {
        QProgressDialog* note = backup->importNote();
        if (!note || note->value() <= 0)
            return;
        watch.stop();
        std::fputs("importing\n", stdout);
        std::fflush(stdout);
        if (gesture == u"sigterm") {
            ::kill(::getpid(), SIGTERM);
            return;
        }
        QApplication::setActiveWindow(note);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    });
    watch.start(10);
    return application.exec();
}

// Child mode: the application shows its window, then its GUI thread is held
// up for good, as by a call that never returns.
int hang(int argc, char* argv[])
{
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);
    RollkeepApp rollkeep;
    rollkeep.showMainWindow();
    QTimer::singleShot(0, &application, [] {
        std::fputs("hanging\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    return application.exec();
}

} // namespace

class SessionEndTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_output.clear();
        m_errors.clear();
        m_path.clear();
        QVERIFY(QDir().mkpath(catalogueFolder()));
        QVERIFY(QDir().mkpath(scansFolder()));
        // The settings folder is the process's own (AppTestFolders), shared
        // with the runs of the executable, and starts empty for each test.
        QSettings().clear();
        UserDefaults().setOnboardingComplete(true);
        QSettings().sync();
    }

    void cleanup()
    {
        if (m_rollkeep && m_rollkeep->state() != QProcess::NotRunning) {
            m_rollkeep->kill();
            m_rollkeep->waitForFinished(10000);
        }
        m_rollkeep.reset();
        m_home.reset();
    }

    void aSignalEndsAnIdleSessionAsQuittingDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM, as a logout sends") << SIGTERM;
        QTest::newRow("SIGINT, as Ctrl+C sends") << SIGINT;
    }

    void aSignalEndsAnIdleSessionAsQuittingDoes()
    {
        QFETCH(int, signalNumber);
        {
            RollManager catalogue(cataloguePath());
            const FilmRoll roll = AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
            for (int index = 0; index < 3; ++index)
                AppTestCatalogue::storeScan(catalogue.dbQueue(), roll, scanPath(index));
        }
        startRollkeep({});
        QVERIFY2(waitForError(u"Main window lists the selected roll's 3 photos"_s), m_errors.constData());

        ::kill(pid_t(m_rollkeep->processId()), signalNumber);
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        m_errors += m_rollkeep->readAllStandardError();
        QVERIFY2(m_rollkeep->exitStatus() == QProcess::NormalExit && m_rollkeep->exitCode() == 0,
                 m_errors.right(3000).constData());
        QTRY_COMPARE_WITH_TIMEOUT(processesOfRun(m_mark), QList<qint64>(), 10000);
    }

    void sigtermDuringAWriteLeavesNoExiftoolNorTemporaryFile()
    {
        constexpr int scanCount = 150;
        qint64 rollID = 0;
        {
            RollManager catalogue(cataloguePath());
            const FilmRoll roll = AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
            rollID = *roll.id;
            for (int index = 0; index < scanCount; ++index)
                AppTestCatalogue::storeScan(catalogue.dbQueue(), roll, scanPath(index));
        }
        startRollkeep({writeRollArgument, QString::number(rollID)}, QCoreApplication::applicationFilePath());
        QTRY_VERIFY_WITH_TIMEOUT((m_output += m_rollkeep->readAllStandardOutput()).contains("writing\n"), waitLimit);
        QVERIFY2(!processesOfRun(m_mark).isEmpty(), "exiftool is not running");

        ::kill(pid_t(m_rollkeep->processId()), SIGTERM);
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        QVERIFY2(m_rollkeep->exitStatus() == QProcess::NormalExit && m_rollkeep->exitCode() == 0,
                 m_rollkeep->readAllStandardError().constData());
        QTRY_COMPARE_WITH_TIMEOUT(processesOfRun(m_mark), QList<qint64>(), 10000);
        QCOMPARE(temporaryFilesIn(scansFolder()), QStringList());
        for (int index = 0; index < scanCount; ++index)
            QVERIFY2(!QImage(scanPath(index)).isNull(), qPrintable(scanPath(index)));
    }

    // Quitting in the middle of a large import ends the run in order, at
    // once: the import is cancelled and the catalogue is as it was.
    void aQuitDuringAnImportEndsTheRunAndStoresNothing_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("Ctrl+Q") << u"ctrl+q"_s;
        QTest::newRow("SIGTERM") << u"sigterm"_s;
    }

    void aQuitDuringAnImportEndsTheRunAndStoresNothing()
    {
        QFETCH(QString, gesture);
        {
            RollManager catalogue(cataloguePath());
            AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
        }
        const QString backupPath = m_home->filePath(u"Large Backup.json"_s);
        QFile backup(backupPath);
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write(largeModelsBackup(100000));
        backup.close();

        startRollkeep({quitWhileImportingArgument, backupPath, gesture}, QCoreApplication::applicationFilePath());
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        m_output += m_rollkeep->readAllStandardOutput();
        m_errors += m_rollkeep->readAllStandardError();
        QVERIFY2(m_output.contains("importing\n"), m_errors.right(3000).constData());
        // Ended in order, not by the bound that ends a run held up.
        QVERIFY2(m_rollkeep->exitStatus() == QProcess::NormalExit && m_rollkeep->exitCode() == 0,
                 m_errors.right(3000).constData());
        QVERIFY2(m_errors.contains("The model import was cancelled"), m_errors.right(3000).constData());
        QVERIFY2(!m_errors.contains("did not end within"), m_errors.right(3000).constData());
        RollManager catalogue(cataloguePath());
        QCOMPARE(catalogue.dbQueue().read([](Database& database) {
            return database.scalar(u"SELECT count(*) FROM camera"_s).toLongLong();
        }), 0);
    }

    // Ctrl+Q while a roll is written by an exiftool that never answers (a
    // hung process, a drive that stopped answering): once the windows are
    // closed nothing would show that the run stays, so the write is cut
    // short; the run ends, says which scans it left unwritten, and leaves no
    // exiftool behind.
    void aQuitWhileExiftoolDoesNotAnswerEndsTheRunAndNamesWhatIsUnwritten()
    {
        qint64 rollID = 0;
        {
            RollManager catalogue(cataloguePath());
            const FilmRoll roll = AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
            rollID = *roll.id;
            for (int index = 0; index < 3; ++index)
                AppTestCatalogue::storeScan(catalogue.dbQueue(), roll, scanPath(index));
        }
        QVERIFY(QDir().mkpath(m_home->filePath(u"bin"_s)));
        const QString standIn = m_home->filePath(u"bin/exiftool"_s);
        QFile script(standIn);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n# Reads its commands and never answers.\nexec cat > /dev/null\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        m_path = m_home->filePath(u"bin"_s) + u':' + qEnvironmentVariable("PATH");

        startRollkeep({quitAsTheWriteBeginsArgument, QString::number(rollID)}, QCoreApplication::applicationFilePath());
        QTRY_VERIFY_WITH_TIMEOUT((m_output += m_rollkeep->readAllStandardOutput()).contains("finishing\n"), waitLimit);
        QVERIFY2(!processesOfRun(m_mark).isEmpty(), "the stand-in exiftool is not running");
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        m_errors += m_rollkeep->readAllStandardError();
        QVERIFY2(m_rollkeep->exitStatus() == QProcess::NormalExit && m_rollkeep->exitCode() == 0,
                 m_errors.right(3000).constData());
        QVERIFY2(m_errors.contains("exiftool has stopped answering while Rollkeep quits"),
                 m_errors.right(3000).constData());
        for (int index = 0; index < 3; ++index) {
            const QByteArray named = "Left unwritten as Rollkeep quits: " + scanPath(index).toUtf8();
            QVERIFY2(m_errors.contains(named), m_errors.right(3000).constData());
        }
        QTRY_COMPARE_WITH_TIMEOUT(processesOfRun(m_mark), QList<qint64>(), 10000);
    }

    // SIGTERM to a run whose GUI thread is held up for good: the run still
    // ends, within the bound, and says so.
    void aRunHeldUpStillEndsWithinTheBoundOfASignal()
    {
        startRollkeep({hangArgument}, QCoreApplication::applicationFilePath());
        QTRY_VERIFY_WITH_TIMEOUT((m_output += m_rollkeep->readAllStandardOutput()).contains("hanging\n"), waitLimit);
        ::kill(pid_t(m_rollkeep->processId()), SIGTERM);
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        m_errors += m_rollkeep->readAllStandardError();
        QCOMPARE(m_rollkeep->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_rollkeep->exitCode(), EXIT_FAILURE);
        QVERIFY2(m_errors.contains("Rollkeep did not end within 15 s of SIGTERM"), m_errors.right(3000).constData());
    }

    // Ctrl+Q in the middle of a long write closes the windows but not the
    // run: the write goes on to the last scan. A start made meanwhile is
    // told so, waits with a note instead of calling the first one hung, and
    // opens its window once the first has ended.
    void aStartWhileTheQuitWindowFinishesItsWriteOpensOnceItHasEnded()
    {
        constexpr int scanCount = 400;
        qint64 rollID = 0;
        {
            RollManager catalogue(cataloguePath());
            const FilmRoll roll = AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
            rollID = *roll.id;
            for (int index = 0; index < scanCount; ++index)
                AppTestCatalogue::storeScan(catalogue.dbQueue(), roll, scanPath(index));
            catalogue.dbQueue().write([&](Database& database) {
                database.execute(u"UPDATE filmRoll SET aperture = 8 WHERE id = ?"_s, {rollID});
            });
        }
        startRollkeep({quitWhileWritingArgument, QString::number(rollID)}, QCoreApplication::applicationFilePath());
        QTRY_VERIFY_WITH_TIMEOUT((m_output += m_rollkeep->readAllStandardOutput()).contains("finishing\n"), waitLimit);

        std::unique_ptr<QProcess> second = launch({});
        QByteArray said;
        const auto secondSays = [&](const QByteArray& line) {
            return QTest::qWaitFor([&] { return (said += second->readAllStandardError()).contains(line); },
                                   3 * waitLimit);
        };
        QVERIFY2(secondSays("is finishing writing metadata into scans before it ends"), said.constData());
        QVERIFY(m_rollkeep->state() == QProcess::Running);

        QVERIFY(m_rollkeep->waitForFinished(3 * waitLimit));
        m_errors += m_rollkeep->readAllStandardError();
        QVERIFY2(m_rollkeep->exitStatus() == QProcess::NormalExit && m_rollkeep->exitCode() == 0,
                 m_errors.right(3000).constData());
        QVERIFY2(secondSays("Main window lists the selected roll's 400 photos"), said.constData());
        QVERIFY2(!said.contains("does not answer"), said.constData());
        QVERIFY(second->state() == QProcess::Running);

        // Every scan was written, up to the last.
        QProcess exiftool;
        exiftool.start(QStandardPaths::findExecutable(u"exiftool"_s), {u"-j"_s, u"-n"_s, u"-FNumber"_s, scansFolder()});
        QVERIFY(exiftool.waitForFinished(waitLimit));
        const QJsonArray files = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
        QCOMPARE(files.size(), scanCount);
        for (const QJsonValue& file : files)
            QVERIFY2(file[u"FNumber"_s].toDouble() == 8.0, qPrintable(file[u"SourceFile"_s].toString()));

        ::kill(pid_t(second->processId()), SIGTERM);
        QVERIFY(second->waitForFinished(waitLimit));
        QCOMPARE(second->exitCode(), 0);
    }

    // On a first start the welcome sheet keeps its own two ways out, but
    // Ctrl+Q and closing the main window quit at once; the welcome comes
    // back at the next start, as nothing marked it complete.
    void aFirstStartQuitsWithTheWelcomeSheetUp_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("Ctrl+Q on the sheet") << u"ctrl+q"_s;
        QTest::newRow("the main window closed") << u"close main window"_s;
    }

    void aFirstStartQuitsWithTheWelcomeSheetUp()
    {
        QFETCH(QString, gesture);
        QSettings().clear();
        startRollkeep({quitFromTheWelcomeArgument, gesture}, QCoreApplication::applicationFilePath());
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        m_output += m_rollkeep->readAllStandardOutput();
        m_errors += m_rollkeep->readAllStandardError();
        QVERIFY2(m_output.contains("welcome stays\n"), m_errors.right(3000).constData());
        QVERIFY2(m_rollkeep->exitStatus() == QProcess::NormalExit && m_rollkeep->exitCode() == 0,
                 m_errors.right(3000).constData());
        QSettings().sync();
        QVERIFY(!UserDefaults().onboardingComplete());
    }

    void theNextStartOpensTheWindowAndRollAsTheyWereLeft()
    {
        // Two rolls: the first is the one a start without settings selects.
        FilmRoll second;
        {
            RollManager catalogue(cataloguePath());
            AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
            second = AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 2"_s);
        }
        const QRect placed(60, 40, 1300, 820);
        QList<int> sizes;
        {
            std::unique_ptr<RollkeepApp> app = startApplication();
            app->activityManager().selectRollID(second.id);
            app->showMainWindow();
            MainWindow* window = app->mainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->setGeometry(placed);
            QSplitter* splitter = window->contentView()->splitter();
            QTRY_COMPARE_WITH_TIMEOUT(splitter->width(), placed.width(), 5000);
            splitter->setSizes({310, 600, 380});
            sizes = splitter->sizes();
            QCOMPARE(sizes.first(), 310);
            QVERIFY(window->close());
        }

        // The real executable restores all of it, and keeps it when it ends.
        startRollkeep({});
        QVERIFY2(waitForError(u"Main window lists the selected roll's 0 photos"_s), m_errors.constData());
        ::kill(pid_t(m_rollkeep->processId()), SIGTERM);
        QVERIFY(m_rollkeep->waitForFinished(waitLimit));
        QCOMPARE(m_rollkeep->exitCode(), 0);

        std::unique_ptr<RollkeepApp> app = startApplication();
        QCOMPARE(app->activityManager().selectedRollID(), second.id);
        app->showMainWindow();
        MainWindow* window = app->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->geometry(), placed);
        QTRY_COMPARE_WITH_TIMEOUT(window->contentView()->splitter()->sizes(), sizes, 5000);
    }

private:
    QString catalogueFolder() const { return m_home->filePath(u"data/Rollkeep"_s); }
    QString cataloguePath() const { return catalogueFolder() + u"/Rollkeep.db"_s; }
    QString configFolder() const { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    QString scansFolder() const { return m_home->filePath(u"scans"_s); }
    QString scanPath(int index) const { return scansFolder() + u"/scan_%1.jpg"_s.arg(index, 3, 10, QChar(u'0')); }

    // The application in this process, on the test's folders.
    std::unique_ptr<RollkeepApp> startApplication()
    {
        qputenv("XDG_DATA_HOME", m_home->filePath(u"data"_s).toUtf8());
        // What a run of the executable wrote is read again.
        QSettings().sync();
        return std::make_unique<RollkeepApp>();
    }

    void startRollkeep(const QStringList& arguments, const QString& program = QStringLiteral(ROLLKEEP_EXECUTABLE))
    {
        m_rollkeep = launch(arguments, program);
        QVERIFY(m_rollkeep->waitForStarted(10000));
    }

    // Another run on the test's folders, marked as this test's.
    std::unique_ptr<QProcess> launch(const QStringList& arguments,
                                     const QString& program = QStringLiteral(ROLLKEEP_EXECUTABLE))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, m_home->filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, configFolder());
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_home->path());
        environment.insert(u"QT_QPA_PLATFORM"_s, qEnvironmentVariable("QT_QPA_PLATFORM"));
        environment.insert(runMarkName, m_mark);
        if (!m_path.isEmpty())
            environment.insert(u"PATH"_s, m_path);
        QSettings().sync();
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        return process;
    }

    // Whether the application wrote `line` to its standard error in time.
    bool waitForError(const QString& line)
    {
        return QTest::qWaitFor(
            [&] { return (m_errors += m_rollkeep->readAllStandardError()).contains(line.toUtf8()); }, waitLimit);
    }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_rollkeep;
    QString m_mark;
    // The runs' PATH, where a test puts a stand-in first.
    QString m_path;
    QByteArray m_output;
    QByteArray m_errors;
};

int main(int argc, char* argv[])
{
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == writeRollArgument)
        return writeRollUntilEnded(argc, argv, QString::fromLocal8Bit(argv[2]).toLongLong());
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == quitWhileWritingArgument)
        return quitWhileWriting(argc, argv, QString::fromLocal8Bit(argv[2]).toLongLong(), false);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == quitAsTheWriteBeginsArgument)
        return quitWhileWriting(argc, argv, QString::fromLocal8Bit(argv[2]).toLongLong(), true);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == quitFromTheWelcomeArgument)
        return quitFromTheWelcome(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == quitWhileImportingArgument)
        return quitWhileImporting(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == hangArgument)
        return hang(argc, argv);
    // Room for a main window larger than the default offscreen screen.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SESSION_END_SCREEN_CONFIG);
    AppTestFolders folders;
    QApplication application(argc, argv);
    SessionEndTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "SessionEndTests.moc"
