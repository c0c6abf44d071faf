#include "AppTestFolders.h"

#include "BundleInfo.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmProcessTable.h"
#include "LoopbackHttpServer.h"
#include "MainWindow.h"
#include "RKCamera.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "SoftwareUpdateController.h"
#include "UpdatesPreferencesView.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class UpdatesAndMetricsTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The metrics server, read from the environment when the first send
        // makes the process's metrics logger.
        m_server = std::make_unique<LoopbackHttpServer>();
        m_server->respond("/api/v2/write", { 204, {}, {} });
        qputenv("ROLLKEEP_INFLUX_URL", m_server->url().toString().toUtf8());
        qputenv("ROLLKEEP_INFLUX_ORG", "rollkeep");
        qputenv("ROLLKEEP_INFLUX_TOKEN", "token");
        qunsetenv("ROLLKEEP_UPDATE_FEED_URL");
    }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        QSettings().clear();
        UserDefaults().setOnboardingComplete(true);
        m_app = std::make_unique<RollkeepApp>();
    }

    void cleanup()
    {
        m_app.reset();
        m_data.reset();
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
        QSignalSpy finished(&m_app->updater().updater(), &SoftwareUpdater::checkFinished);
        check->trigger();
        QVERIFY(!finished.isEmpty() || finished.wait(15000));
        const UpdateCheckResult result = finished.first().first().value<UpdateCheckResult>();
        QVERIFY(result.userInitiated);
        // This build names no feed, so the user is told so instead.
        QCOMPARE(result.outcome, UpdateCheckResult::Outcome::failed);
        QVERIFY(m_app->updater().messageBox());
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
        auto sent = [&] {
            QList<LoopbackHttpServer::Request> matching;
            for (const LoopbackHttpServer::Request& request : m_server->requests())
                if (request.body.endsWith(fields))
                    matching << request;
            return matching;
        };
        m_app->showMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, 15000);
        const LoopbackHttpServer::Request request = sent().first();
        QCOMPARE(request.path(), QByteArray("/api/v2/write"));
        QCOMPARE(request.query(), QByteArray("org=rollkeep&bucket=Rollkeep&precision=s"));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Token token"));
        QVERIFY2(request.body.startsWith("Database,bundle_id=" ROLLKEEP_BUNDLE_ID), request.body.constData());

        // Each time it comes on screen again.
        QVERIFY(m_app->mainWindow()->close());
        m_app->showMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 2, 15000);
    }

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RollkeepApp> m_app;
};

int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    UpdatesAndMetricsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "UpdatesAndMetricsTests.moc"
