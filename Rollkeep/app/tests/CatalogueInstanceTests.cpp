/*
 * Checks that a catalogue is served by one running instance at a time, and what a later start on
 * it does: hand over and leave, give up, wait or take over. Some tests start the real executable
 * as child processes, wait for marker lines on their standard error and judge the exit status;
 * others drive CatalogueInstance inside the test process, with the competing claim on a second
 * thread. Before each test init() makes a new home folder, and dataFolder() builds catalogues in
 * it ahead of the instances that open them.
 */
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"
#include "ReadOnlyPath.h"
#include "StoreLogCapture.h"

#include "AppLog.h"
#include "CatalogueInstance.h"
#include "CatalogueLocation.h"
#include "MainWindow.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <unistd.h>
#include <atomic>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds: one minute as the upper bound of a wait, not a delay, since the waits return as
// soon as their condition holds.
constexpr int waitLimit = 60000;
// The 0 comes from the one empty roll that dataFolder() stores. A photo in that roll would change
// the line, and the tests that wait for it would time out.
const QString readyLine = u"Main window lists the selected roll's 0 photos"_s;
const QString answeredLine = u"Brought the main window forward for another start on this catalogue"_s;

// The real executable on one data folder, its standard error gathered.
class Rollkeep {
public:
    // The child inherits the test's environment except for the entries set here. start() does not
    // wait for the program to be up, so a caller follows with says() or finished().
    Rollkeep(const QString& dataHome, const QString& configHome, const QString& runtimeFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, dataHome);
        environment.insert(u"XDG_CONFIG_HOME"_s, configHome);
        if (runtimeFolder.isEmpty())
            environment.remove(u"XDG_RUNTIME_DIR"_s);
        else
            environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(ROLLKEEP_EXECUTABLE), {});
    }

    // A failed QVERIFY returns from the test at once, past the lines that end the child, so the
    // child is ended here. This happens before cleanup() removes the home folder in which it has
    // its files.
    ~Rollkeep()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    QProcess& process() { return m_process; }
    // Call it while the child runs: processId() is 0 after its end, and kill() with 0 signals the
    // caller's whole process group.
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Reading empties the process's buffer, so each piece is added to m_errors and the whole
    // output since the start is returned. A line once seen therefore stays found: says() cannot
    // tell a second occurrence from the first.
    const QString& errors()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }

    // Whether the program wrote `line` to its standard error in time.
    bool says(const QString& line)
    {
        return QTest::qWaitFor([&] { return errors().contains(line); }, waitLimit);
    }

    // Blocks until the end, without the test's event loop. QProcess also returns false for a
    // process it already knows has ended, so call this once, right after the start or the signal
    // that ends the child.
    bool finished() { return m_process.waitForFinished(waitLimit); }
    // Death by a signal is not a normal exit. So status 0 after SIGTERM shows that the program
    // caught the signal and quit by itself, and a crash cannot pass for status 0 or 1.
    bool endedWith(int status)
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == status;
    }

private:
    QProcess m_process;
    QString m_errors;
};

} // namespace

class CatalogueInstanceTests : public QObject {
    Q_OBJECT

public:
    explicit CatalogueInstanceTests(const AppTestFolders& folders)
        : m_folders(folders)
    {
    }

    // The second start's runtime folder: the first's, another, or none
    // (a start from a shell without a login session).
    enum class SecondRuntime { same, another, none };
    Q_ENUM(SecondRuntime)

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_runtime = m_home->filePath(u"runtime"_s);
        QVERIFY(QDir().mkpath(m_runtime));
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanup()
    {
        // The order matters: QTemporaryDir cannot delete the files inside a folder that still
        // refuses changes. This also runs after a failed or skipped test, which is why the path is
        // kept in a member.
        ReadOnlyPath::undo(m_readOnly);
        m_home.reset();
    }

    void aSecondStartOnTheSameCatalogueHandsOverAndLeaves_data()
    {
        QTest::addColumn<bool>("throughALink");
        QTest::addColumn<SecondRuntime>("secondRuntime");
        QTest::newRow("same data folder") << false << SecondRuntime::same;
        QTest::newRow("same data folder through a link") << true << SecondRuntime::same;
        QTest::newRow("another runtime folder") << false << SecondRuntime::another;
        QTest::newRow("no runtime folder") << false << SecondRuntime::none;
    }

    void aSecondStartOnTheSameCatalogueHandsOverAndLeaves()
    {
        QFETCH(bool, throughALink);
        QFETCH(SecondRuntime, secondRuntime);
        const QString data = dataFolder(u"a"_s);
        Rollkeep first(data, configFolder(), m_runtime);
        QVERIFY2(first.says(readyLine), qPrintable(first.errors()));

        QString secondData = data;
        if (throughALink) {
            // Both paths lead to one database file, a/Rollkeep/Rollkeep.db and
            // link/Rollkeep/Rollkeep.db under the home folder, so an identity taken from the path
            // as given would let both run.
            secondData = m_home->filePath(u"link"_s);
            QVERIFY(QFile::link(data, secondData));
        }
        QString runtime = m_runtime;
        if (secondRuntime == SecondRuntime::another) {
            runtime = m_home->filePath(u"another runtime"_s);
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else if (secondRuntime == SecondRuntime::none) {
            runtime.clear();
        }
        Rollkeep second(secondData, configFolder(), runtime);
        QVERIFY(second.finished());
        QVERIFY2(second.endedWith(0), qPrintable(second.errors()));
        // Status 0 alone would also fit a start that opened the catalogue and later quit; the
        // absent ready line rules that out.
        QVERIFY2(!second.errors().contains(readyLine), qPrintable(second.errors()));
        QVERIFY2(first.says(answeredLine), qPrintable(first.errors()));
        QVERIFY(first.running());

        // It still answers; and it ends as before, leaving no lock behind.
        Rollkeep third(data, configFolder(), m_runtime);
        QVERIFY(third.finished());
        QVERIFY2(third.endedWith(0), qPrintable(third.errors()));
        first.signal(SIGTERM);
        QVERIFY(first.finished());
        QVERIFY2(first.endedWith(0), qPrintable(first.errors()));
        QVERIFY(!QFileInfo::exists(lockPath(data)));
    }

    // No start can learn or take the name before the running instance
    // listens on it: it is new for every instance, and written where only
    // the user can read it, also over a lock file that an earlier version
    // left readable by all when it was killed.
    void theSocketNameIsNewForEveryInstanceAndOnlyTheUserReadsIt()
    {
        const QString catalogue = cataloguePath(dataFolder(u"a"_s));
        {
            QFile left(catalogue + u".lock"_s);
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write("4242\nrollkeep\nhost\n");
            // Readable by group and others, so the permission check below fails if the existing
            // file's mode is kept.
            QVERIFY(left.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        QString earlier;
        QString lock;
        {
            CatalogueInstance running(catalogue);
            QCOMPARE(running.claim(), CatalogueInstance::Claim::first);
            earlier = running.socketName();
            lock = running.lockPath();
            QCOMPARE(lock, QFileInfo(catalogue).canonicalFilePath() + u".lock"_s);
            QFile written(lock);
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            // The mask keeps the bits of group and others, and none may be left: a file readable
            // by its group would yield ReadGroup and fail.
            QCOMPARE(written.permissions() & others, QFile::Permissions());
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), u"@%1\n"_s.arg(earlier).toLatin1());
        }
        QVERIFY(!QFileInfo::exists(lock));

        CatalogueInstance next(catalogue);
        QCOMPARE(next.claim(), CatalogueInstance::Claim::first);
        QVERIFY(!next.socketName().isEmpty());
        QVERIFY(next.socketName() != earlier);
    }

    // Where the catalogue's folder takes no lock file, the lock is made in
    // the user's private folder under the catalogue's resolved path: the
    // catalogue is said to be unwritable, naming the folder and the cause,
    // and a second start still finds the first.
    void aCatalogueWhoseFolderRefusesNewFilesStillRunsOnce()
    {
        const QString data = dataFolder(u"a"_s);
        const QString folder = data + u"/Rollkeep"_s;
        if (!ReadOnlyPath::make(folder, m_readOnly))
            QSKIP("running as root, and the folder cannot be made immutable here either: root writes anywhere");

        Rollkeep first(data, configFolder(), m_runtime);
        QVERIFY2(first.says(readyLine), qPrintable(first.errors()));
        QVERIFY2(first.errors().contains(u"its folder \u201C"_s + folder + u"\u201D is read-only ("_s),
                 qPrintable(first.errors()));

        Rollkeep second(data, configFolder(), m_runtime);
        QVERIFY(second.finished());
        QVERIFY2(second.endedWith(0), qPrintable(second.errors()));
        QVERIFY2(!second.errors().contains(readyLine), qPrintable(second.errors()));
        QVERIFY2(first.says(answeredLine), qPrintable(first.errors()));

        first.signal(SIGTERM);
        QVERIFY(first.finished());
        QVERIFY2(first.endedWith(0), qPrintable(first.errors()));
    }

    // The two starts share the configuration and runtime folders and differ in the data folder
    // alone, so what keeps them apart is the catalogue.
    void startsOnAnotherDataFolderRunSideBySide()
    {
        Rollkeep first(dataFolder(u"a"_s), configFolder(), m_runtime);
        QVERIFY2(first.says(readyLine), qPrintable(first.errors()));
        Rollkeep second(dataFolder(u"b"_s), configFolder(), m_runtime);
        QVERIFY2(second.says(readyLine), qPrintable(second.errors()));
        QVERIFY(first.running());
        QVERIFY(second.running());
        QVERIFY(!first.errors().contains(answeredLine));
        for (Rollkeep* rollkeep : {&first, &second}) {
            rollkeep->signal(SIGTERM);
            QVERIFY(rollkeep->finished());
            QVERIFY2(rollkeep->endedWith(0), qPrintable(rollkeep->errors()));
        }
    }

    void aStartAgainstAHungInstanceSaysSoAndOpensNothing()
    {
        const QString data = dataFolder(u"a"_s);
        Rollkeep first(data, configFolder(), m_runtime);
        QVERIFY2(first.says(readyLine), qPrintable(first.errors()));
        // A stopped process keeps its lock and its socket but runs no code, so the second start
        // gets no answer and has to give up by itself within waitLimit.
        first.signal(SIGSTOP);

        Rollkeep second(data, configFolder(), m_runtime);
        QVERIFY(second.finished());
        const QString said = second.errors();
        QVERIFY2(second.endedWith(1), qPrintable(said));
        // The message names the resolved path, which differs from the one passed in if the
        // temporary folder lies behind a link.
        const QString catalogue = QFileInfo(cataloguePath(data)).canonicalFilePath();
        QVERIFY2(said.contains(u"Rollkeep is already running on the catalogue "_s + catalogue + u", but it does not answer."_s),
                 qPrintable(said));
        QVERIFY2(!said.contains(readyLine), qPrintable(said));

        // Woken, it goes on as if nothing happened.
        first.signal(SIGCONT);
        first.signal(SIGTERM);
        QVERIFY(first.finished());
        QVERIFY2(first.endedWith(0), qPrintable(first.errors()));
    }

    void aLockLeftByAKilledInstanceIsTakenOver()
    {
        const QString data = dataFolder(u"a"_s);
        {
            Rollkeep killed(data, configFolder(), m_runtime);
            QVERIFY2(killed.says(readyLine), qPrintable(killed.errors()));
            // SIGKILL cannot be caught, so the instance has no chance to remove its lock.
            killed.signal(SIGKILL);
            QVERIFY(killed.finished());
        }
        // Makes sure that the next start really meets a leftover; without one the test would prove
        // nothing.
        QVERIFY(QFileInfo::exists(lockPath(data)));

        Rollkeep next(data, configFolder(), m_runtime);
        QVERIFY2(next.says(readyLine), qPrintable(next.errors()));
        // It listens in the dead one's place.
        Rollkeep later(data, configFolder(), m_runtime);
        QVERIFY(later.finished());
        QVERIFY2(later.endedWith(0), qPrintable(later.errors()));
        QVERIFY2(next.says(answeredLine), qPrintable(next.errors()));
    }

    // In this process: the running application's main window comes forward
    // for a start made meanwhile, restored from the task bar and active.
    void theMainWindowComesForwardAndActive()
    {
        // Uses the process-wide data folder, not m_home. It comes before CatalogueInstance because
        // it sets XDG_DATA_HOME, from which the catalogue's location follows.
        std::unique_ptr<RollkeepApp> app = startFreshApplication(m_folders.data);
        CatalogueInstance running(CatalogueLocation::databaseURL());
        QCOMPARE(running.claim(), CatalogueInstance::Claim::first);
        connect(&running, &CatalogueInstance::activationRequested, app.get(), &RollkeepApp::answerAnotherStart);
        app->showMainWindow();
        MainWindow* window = app->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Settings takes the activation and the main window is then minimized, so being active and
        // restored at the end must come from the answer.
        app->showSettings();
        QTRY_VERIFY(app->settingsWindow()->isActiveWindow());
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());

        const QString catalogue = running.cataloguePath();
        // The claim waits for an answer that this thread's event loop has to give, so it runs on a
        // thread of its own. The instance is made there too, and the path is captured by copy.
        std::future<CatalogueInstance::Claim> another = std::async(std::launch::async, [catalogue] {
            CatalogueInstance instance(catalogue);
            return instance.claim();
        });
        QTRY_VERIFY_WITH_TIMEOUT(another.wait_for(std::chrono::seconds(0)) == std::future_status::ready, waitLimit);
        QCOMPARE(another.get(), CatalogueInstance::Claim::handedOver);
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
    }

    // An instance that quit in the middle of a write answers that it is
    // finishing, and brings nothing forward; a start keeps trying in short
    // attempts through its teardown (no longer listening, the lock still
    // held) and takes the catalogue once it is let go.
    void aStartIsToldThatTheRunningInstanceIsFinishingAndTakesOverAfterIt()
    {
        const StoreLogCapture log;
        const QString catalogue = cataloguePath(dataFolder(u"a"_s));
        auto running = std::make_unique<CatalogueInstance>(catalogue);
        QCOMPARE(running->claim(), CatalogueInstance::Claim::first);
        running->answerFinishing();
        QSignalSpy activations(running.get(), &CatalogueInstance::activationRequested);

        std::atomic<int> attempts{0};
        // Hands out the first answer at once, while the future of the whole task becomes ready
        // when its loop has ended.
        std::promise<CatalogueInstance::Claim> told;
        std::future<CatalogueInstance::Claim> toldFuture = told.get_future();
        std::future<CatalogueInstance::Claim> taken = std::async(std::launch::async, [&] {
            CatalogueInstance later(catalogue);
            CatalogueInstance::Claim claimed = later.claim();
            told.set_value(claimed);
            // The loop ends with the first result other than finishing. The count rises before an
            // attempt, so it tells attempts begun, not attempts completed.
            while (claimed == CatalogueInstance::Claim::finishing) {
                ++attempts;
                claimed = later.claimAfterEnding();
            }
            return claimed;
        });
        QTRY_VERIFY_WITH_TIMEOUT(toldFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready, waitLimit);
        QCOMPARE(toldFuture.get(), CatalogueInstance::Claim::finishing);
        // Still told so while the write goes on.
        QTRY_VERIFY_WITH_TIMEOUT(attempts > 3, waitLimit);
        // At 4 the fourth attempt has begun, so three have come back with finishing. The timeout
        // status shows that the other thread is still in its loop and has not taken the catalogue.
        QCOMPARE(taken.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

        // Ending: not listening, the lock still held for a moment.
        running->stopAnswering();
        // With 5 begun before the stop, the wait lasts until 8. The fifth may still meet the
        // listener, but the sixth and seventh have then run whole without one.
        const int before = attempts;
        QTRY_VERIFY_WITH_TIMEOUT(attempts > before + 2, waitLimit);
        QCOMPARE(taken.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        running.reset();
        QTRY_VERIFY_WITH_TIMEOUT(taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready, waitLimit);
        QCOMPARE(taken.get(), CatalogueInstance::Claim::first);
        QCOMPARE(activations.count(), 0);
        // Asked again and again, the state is said once.
        const QStringList said = log.lines(QLatin1StringView(lcCatalogueInstance().categoryName()));
        QCOMPARE(said.filter(u"is finishing a write before it ends"_s).size(), 1);
    }

    // A name in the abstract namespace has no file permissions: a
    // connection from another user who learnt the name is refused, and
    // nothing comes forward.
    void aConnectionFromAnotherUserIsRefused()
    {
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        const QString python = QStandardPaths::findExecutable(u"python3"_s, { u"/usr/bin"_s });
        if (::geteuid() != 0 || setpriv.isEmpty() || python.isEmpty())
            QSKIP("needs the superuser, setpriv and /usr/bin/python3 to connect as another user");
        CatalogueInstance running(dataFolder(u"data"_s) + u"/Rollkeep/Rollkeep.db"_s);
        QCOMPARE(running.claim(), CatalogueInstance::Claim::first);
        QSignalSpy activations(&running, &CatalogueInstance::activationRequested);

        QProcess stranger;
        // setpriv switches to user and group 65534 and runs a Python client there. The leading
        // zero byte selects the abstract namespace. The client is given the right name, so a
        // refusal rests on who connects; it prints closed when the connection ends without data or
        // is reset.
        stranger.start(setpriv, { u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, python, u"-c"_s,
            u"import socket, sys\n"
            "s = socket.socket(socket.AF_UNIX)\n"
            "s.connect('\\0' + sys.argv[1])\n"
            "s.sendall(b'activate\\n')\n"
            "s.settimeout(30)\n"
            "try:\n"
            "    print(s.recv(64).decode() or 'closed')\n"
            "except ConnectionResetError:\n"
            "    print('closed')\n"_s,
            running.socketName() });
        // The instance under test lives on this thread, so the event loop must run while the
        // client waits; the blocking waitForFinished() would keep the connection from being
        // served.
        QTRY_VERIFY_WITH_TIMEOUT(stranger.state() == QProcess::NotRunning, waitLimit);
        const QString answer = QString::fromUtf8(stranger.readAllStandardOutput()).trimmed();
        QVERIFY2(answer == u"closed"_s, qPrintable(answer + QString::fromUtf8(stranger.readAllStandardError())));
        QCOMPARE(activations.count(), 0);
    }

private:
    QString configFolder() const { return m_home->filePath(u"config"_s); }
    static QString cataloguePath(const QString& data) { return data + u"/Rollkeep/Rollkeep.db"_s; }
    static QString lockPath(const QString& data) { return cataloguePath(data) + u".lock"_s; }

    // A data folder whose catalogue holds one empty roll, which the main
    // window selects and lists.
    QString dataFolder(const QString& name) const
    {
        const QString data = m_home->filePath(name);
        QDir().mkpath(data + u"/Rollkeep"_s);
        if (!QFileInfo::exists(cataloguePath(data))) {
            // The manager is destroyed at the end of the block, before a Rollkeep process opens
            // the same database.
            RollManager catalogue(cataloguePath(data));
            AppTestCatalogue::storeRoll(catalogue.dbQueue(), u"Roll 1"_s);
        }
        return data;
    }

    const AppTestFolders& m_folders;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_runtime;
    QString m_readOnly;
};

// Written out instead of QTEST_MAIN because the folders must be in the environment before the
// application object exists, and the test object takes them as an argument.
int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    CatalogueInstanceTests tests(folders);
    return QTest::qExec(&tests, argc, argv);
}

#include "CatalogueInstanceTests.moc"
