/*
 * Runs the application's updater and usage metrics against a loopback HTTP server that takes the
 * place of the metrics service. Setup points the process's environment at that server and starts
 * recording log messages; the tests then cause sends through the window and the menu and read the
 * requests back. The server and the log record are shared by the whole run, so requests are picked
 * out by their body instead of simply being counted. Qt Test runs the slots in the order they are
 * declared, and the token check needs that, because it searches what earlier sends logged. The
 * last test starts the real executable as a separate process.
 */
#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "BundleInfo.h"
#include "Database.h"
#include "ActivityManager.h"
#include "DatabaseQueue.h"
#include "FilmProcessTable.h"
#include "FilmRoll.h"
#include "FilmRollCommands.h"
#include "LoopbackHttpServer.h"
#include "MainWindow.h"
#include "MenuBar.h"
#include "RKCamera.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "SoftwareUpdateController.h"
#include "UpdatesPreferencesView.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Distinctive enough that finding it in a log line cannot be a coincidence. The same value is
// expected in the Authorization header of the requests.
const QByteArray metricsToken = "metrics-t0ken-never-logged";

// Every message the process writes, whatever its category and level.
class LogRecord {
public:
    // Has to run before the first send, since messages written earlier are not recorded.
    static void start()
    {
        // A disabled category drops its debug messages before they reach a message handler, so
        // debug output is turned on for all of them.
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
        s_previous = qInstallMessageHandler(&LogRecord::record);
    }

    // Returns a copy taken under the lock, so the caller can go through it while other threads
    // keep logging.
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Qt calls this on whichever thread logs the message, hence the mutex around the list.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            // The inner block ends the lock before the previous handler runs, so writing the
            // output does not hold up other threads.
            QMutexLocker lock(&s_mutex);
            // The category may be null. Category "a.b" with message "done" is kept as "a.b: done",
            // the form theTokenIsNeverLogged looks up.
            s_lines.append(QString::fromUtf8(context.category ? context.category : "") + u": "_s + message);
        }
        // The toolkit's own debugging stays out of the test's output.
        if (s_previous && type != QtDebugMsg)
            s_previous(type, context, message);
    }

    // A Qt message handler is a plain function pointer without user data, so the state it needs
    // has to be static.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace

class UpdatesAndMetricsTests : public AppTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The metrics server, read from the environment when the first send
        // makes the process's metrics logger.
        m_server = std::make_unique<LoopbackHttpServer>();
        // 204 is HTTP's success without content, so the sender should take each write as accepted.
        m_server->respond("/api/v2/write", { 204, {}, {} });
        qputenv("ROLLKEEP_INFLUX_URL", m_server->url().toString().toUtf8());
        qputenv("ROLLKEEP_INFLUX_ORG", "rollkeep");
        qputenv("ROLLKEEP_INFLUX_TOKEN", metricsToken);
        // Drops a feed address inherited from the shell that started the test.
        qunsetenv("ROLLKEEP_UPDATE_FEED_URL");
        LogRecord::start();
    }

    void theSettingsTabsHoldTheProcessTableAndTheApplicationsUpdater()
    {
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTabWidget* tabs = settings->tabs();
        QVERIFY(qobject_cast<FilmProcessTable*>(tabs->widget(1)));
        auto* updates = qobject_cast<UpdatesPreferencesView*>(tabs->widget(2));
        QVERIFY(updates);
        tabs->setCurrentIndex(2);
        QCOMPARE(settings->width(), 600);
        // The click flips the box, so expecting false presumes that automatic checks start
        // switched on. The result is read from the application's updater, which shows that the
        // view changes that one and not a copy.
        QTest::mouseClick(updates->checkForUpdatesToggle(), Qt::LeftButton);
        QCOMPARE(m_app->updater().updater().automaticallyChecksForUpdates(), false);
    }

    void checkForUpdatesInTheApplicationMenuAsksTheUpdater()
    {
        if (m_app->updater().updater().feedURL())
            QSKIP("This build names an update feed, which a test must not reach.");
        m_app->showMainWindow();
        QAction* check = m_app->checkForUpdatesAction();
        QCOMPARE(check->text(), u"Check for Updates\u2026"_s);
        bool inAMenu = false;
        for (QMenu* menu : m_app->mainWindow()->menuBar()->findChildren<QMenu*>())
            inAMenu = inAMenu || menu->actions().contains(check);
        QVERIFY(inAMenu);
        // Connected before the trigger, because the check may finish inside trigger() itself.
        QSignalSpy finished(&m_app->updater().updater(), &SoftwareUpdater::checkFinished);
        check->trigger();
        // wait() only notices a signal emitted after it is called, so one that has already arrived
        // is accepted first.
        QVERIFY(!finished.isEmpty() || finished.wait(15000));
        const UpdateCheckResult result = finished.first().first().value<UpdateCheckResult>();
        QVERIFY(result.userInitiated);
        // This build names no feed, so the user is told so instead.
        QCOMPARE(result.outcome, UpdateCheckResult::Outcome::failed);
        QVERIFY(m_app->updater().messageBox());
        // The error is read only here because QCOMPARE leaves the test when the outcome is not a
        // failure.
        QCOMPARE(m_app->updater().messageBox()->text(), result.error->description());
    }

    void showingTheMainWindowSendsTheCatalogueSize()
    {
        m_app->rollManager().dbQueue().write([](Database& database) {
            RKCamera camera = RKCamera::new_();
            camera.make = u"Pentax"_s;
            camera.insert(database);
        });
        // Earlier tests' sends may still arrive: count only this catalogue's.
        const QByteArray fields = " camera_count=1i,lens_count=0i,film_stock_count=0i";
        // In line protocol a space parts the tags from the fields, so matching from that space to
        // the end covers the whole field set. The one camera stored above gives camera_count=1i,
        // which tells this catalogue from an empty one.
        auto sent = [&] {
            QList<LoopbackHttpServer::Request> matching;
            for (const LoopbackHttpServer::Request& request : m_server->requests())
                if (request.body.endsWith(fields))
                    matching << request;
            return matching;
        };
        m_app->showMainWindow();
        // The lambda runs again at each poll, so a request that arrives late is still found.
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, 15000);
        const LoopbackHttpServer::Request request = sent().first();
        QCOMPARE(request.path(), QByteArray("/api/v2/write"));
        QCOMPARE(request.query(), QByteArray("org=rollkeep&bucket=Rollkeep&precision=s"));
        QCOMPARE(request.headers.value("authorization"), "Token " + metricsToken);
        QVERIFY2(request.body.startsWith("Database,bundle_id=" ROLLKEEP_BUNDLE_ID), request.body.constData());

        // Each time it comes on screen again.
        QVERIFY(m_app->mainWindow()->close());
        m_app->showMainWindow();
        // The catalogue has not changed, so the second send has the same fields and the count goes
        // from 1 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 2, 15000);
    }

    void aRollWrittenFromTheMenuSendsItsImageCount()
    {
        // Two real scans in a roll of their own, which exiftool writes.
        DatabaseQueue& queue = m_app->rollManager().dbQueue();
        const FilmRoll roll = AppTestCatalogue::storeRoll(queue, u"Roll 1"_s);
        for (const QString& name : {u"frame-1.jpg"_s, u"frame-2.jpg"_s})
            AppTestCatalogue::storeScan(queue, roll, m_data->filePath(name));
        ActivityManager& activity = m_app->activityManager();
        activity.selectRollID(roll.id);
        m_app->showMainWindow();
        MainWindow* window = m_app->mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QAction* write = m_app->menuBar()->filmRollCommands()->writeMetadataAction();
        // The action is enabled some time after the selection, and the shortcut of a disabled
        // action would do nothing.
        QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), 5000);

        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
        const auto sent = [&] { return m_server->requestsTo("/api/v2/write"); };
        // Other measurements reach the same path, such as the catalogue size sent when the main
        // window is shown, so only FilmRoll points count.
        const auto rollPoints = [&] {
            QList<LoopbackHttpServer::Request> points;
            for (const LoopbackHttpServer::Request& request : sent())
                if (request.body.startsWith("FilmRoll,"))
                    points << request;
            return points;
        };
        QTRY_COMPARE_WITH_TIMEOUT(rollPoints().size(), 1, 60000);
        const LoopbackHttpServer::Request request = rollPoints().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.query(), QByteArray("org=rollkeep&bucket=Rollkeep&precision=s"));
        QCOMPARE(request.headers.value("authorization"), "Token " + metricsToken);
        QVERIFY2(request.body.startsWith("FilmRoll,bundle_id=" ROLLKEEP_BUNDLE_ID), request.body.constData());
        QVERIFY2(request.body.endsWith(" image_count=2i"), request.body.constData());
        // The roll may still be marked as being written when its point arrives, so the error flag
        // is read only after that mark is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 10000);
        QVERIFY(!activity.showError());
    }

    // Runs after every send above.
    void theTokenIsNeverLogged()
    {
        const QStringList lines = LogRecord::lines();
        // Proves that a send succeeded and that its messages were recorded; with an empty record
        // the loop below would pass without checking anything.
        QVERIFY(lines.contains(QStringLiteral(ROLLKEEP_BUNDLE_ID ".InfluxLogger: Successfully logged metrics.")));
        for (const QString& line : lines)
            QVERIFY2(!line.contains(QString::fromUtf8(metricsToken)), qPrintable(line));
    }

    void withoutAMetricsServerTheApplicationSaysSoOnce()
    {
        // The real application, with no metrics settings at all.
        QTemporaryDir home;
        // This process's environment holds the metrics settings made in initTestCase, and the
        // child would inherit them if they were not removed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"ROLLKEEP_INFLUX_URL"_s, u"ROLLKEEP_INFLUX_ORG"_s, u"ROLLKEEP_INFLUX_TOKEN"_s})
            environment.remove(name);
        environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Declared after the temporary folder, so if a check fails the QProcess is destroyed
        // first, which kills the child before its folders are deleted.
        QProcess rollkeep;
        rollkeep.setProcessEnvironment(environment);
        rollkeep.start(QStringLiteral(ROLLKEEP_EXECUTABLE), {});
        QVERIFY(rollkeep.waitForStarted(10000));
        const QString notice = u"No metrics server is set; usage metrics are not sent."_s;
        // Each read returns only new bytes, and the notice may be split between two of them, so
        // the pieces are collected.
        QString output;
        // The logger is made when the main window first shows its content.
        QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(rollkeep.readAllStandardError())).contains(notice), 60000);
        rollkeep.kill();
        QVERIFY(rollkeep.waitForFinished(10000));
        // Picks up what was written after the last poll, so that a repeated notice would be
        // counted too.
        output += QString::fromUtf8(rollkeep.readAllStandardError());
        QCOMPARE(output.count(notice), 1);
        QVERIFY2(!output.contains(u"Failed to log metrics"_s), qPrintable(output));
    }

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// Written out because the folders must be constructed before the QApplication; being declared
// first, they are also destroyed last.
int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    UpdatesAndMetricsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "UpdatesAndMetricsTests.moc"
