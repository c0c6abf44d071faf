/*
 * Starts the built Rollkeep executable as a child process in conditions it cannot start in, then
 * checks its exit code, its standard error and what it left on disk. Each test gets a fresh
 * temporary folder, handed to the child as XDG_DATA_HOME, so a catalogue prepared here is the one
 * the child finds. Most tests go through run(), which asks for the offscreen platform; the test
 * without a display builds its own process, since it must name no platform. A proper refusal is a
 * normal exit with code 1, which sets it apart from a crash or a hang.
 */
#include "AppTestFolders.h"

#include "Database.h"
#include "DatabaseQueue.h"
#include "RollManager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A run that did not finish keeps these defaults, so it cannot pass for a normal exit with code 1.
struct Outcome {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString standardError;
};

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class StartupFailureTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_data = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_data.reset(); }

    void aFileThatIsNoDatabaseEndsTheStart()
    {
        QVERIFY(QDir().mkpath(catalogueFolder()));
        QFile junk(cataloguePath());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // An SQLite file begins with a fixed header string, which these bytes lack. An empty file
        // would not do, as SQLite takes that for a new database.
        junk.write(QByteArray(8192, 'x'));
        junk.close();

        const Outcome outcome = run(m_data->path());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.standardError.contains(u"Rollkeep could not open its catalogue: "_s), qPrintable(outcome.standardError));
        QVERIFY2(outcome.standardError.contains(u"not a database"_s), qPrintable(outcome.standardError));
    }

    void aDataFolderThatCannotBeMadeEndsTheStart()
    {
        // The data folder's place is taken by a file.
        const QString blocked = m_data->filePath(u"blocked"_s);
        QFile file(blocked);
        // Opening for writing creates the file. No folder can then be made below it, because a
        // part of the path is not a directory.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const Outcome outcome = run(blocked);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.standardError.contains(blocked + u"/Rollkeep"_s), qPrintable(outcome.standardError));
    }

    void aCatalogueOfANewerVersionIsRefusedUntouched()
    {
        QVERIFY(QDir().mkpath(catalogueFolder()));
        {
            // The inner scope destroys the manager before the digest is taken and the child opens
            // the same file.
            RollManager made(cataloguePath());
            made.dbQueue().write([](Database& database) {
                // Only this row sets the catalogue apart from one this build makes; the tables
                // stay as they are.
                database.execute(u"INSERT INTO \"rollkeepMigrations\" (\"identifier\") VALUES ('v9_fromTheFuture')"_s);
            });
        }
        const QByteArray before = digest(cataloguePath());
        // The list of names catches a journal or other side file left by the child, which the
        // digest of the catalogue alone would miss.
        const QStringList filesBefore = QDir(catalogueFolder()).entryList(QDir::Files);

        const Outcome outcome = run(m_data->path());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.standardError.contains(u"newer version"_s), qPrintable(outcome.standardError));
        QCOMPARE(digest(cataloguePath()), before);
        QCOMPARE(QDir(catalogueFolder()).entryList(QDir::Files), filesBefore);
    }

    void withoutADisplayItSaysSoInOneLine()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited QT_QPA_PLATFORM, offscreen for instance, would let the child start without
        // a display.
        for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            environment.remove(name);
        environment.insert(u"XDG_DATA_HOME"_s, m_data->path());
        QProcess rollkeep;
        rollkeep.setProcessEnvironment(environment);
        rollkeep.start(QStringLiteral(ROLLKEEP_EXECUTABLE), {});
        QVERIFY(rollkeep.waitForFinished(30000));
        QCOMPARE(rollkeep.exitStatus(), QProcess::NormalExit);
        QCOMPARE(rollkeep.exitCode(), 1);
        // The newline that ends the message would otherwise give an empty second part and a count
        // of 2.
        const QStringList lines = QString::fromUtf8(rollkeep.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(u"xvfb-run"_s), qPrintable(lines.first()));
        // Nothing was made before giving up.
        QVERIFY(!QFileInfo::exists(catalogueFolder()));
    }

private:
    QString catalogueFolder() const { return m_data->filePath(u"Rollkeep"_s); }
    QString cataloguePath() const { return catalogueFolder() + u"/Rollkeep.db"_s; }

    Outcome run(const QString& dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, dataHome);
        // Keeps the child from reading or changing the settings of the user who runs the tests.
        environment.insert(u"XDG_CONFIG_HOME"_s, m_data->filePath(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess rollkeep;
        rollkeep.setProcessEnvironment(environment);
        rollkeep.start(QStringLiteral(ROLLKEEP_EXECUTABLE), {});
        Outcome outcome;
        outcome.finished = rollkeep.waitForFinished(60000);
        // A child that starts after all sits in its event loop and never ends by itself, so it is
        // killed and waited for.
        if (!outcome.finished) {
            rollkeep.kill();
            rollkeep.waitForFinished(10000);
            return outcome;
        }
        outcome.exitStatus = rollkeep.exitStatus();
        outcome.exitCode = rollkeep.exitCode();
        outcome.standardError = QString::fromUtf8(rollkeep.readAllStandardError());
        return outcome;
    }

    std::unique_ptr<QTemporaryDir> m_data;
};

int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    StartupFailureTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StartupFailureTests.moc"
