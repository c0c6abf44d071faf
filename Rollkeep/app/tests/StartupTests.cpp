#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseMigrator.h"
#include "DatabaseQueue.h"
#include "MainWindow.h"
#include "Onboarding.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "StoreLogCapture.h"
#include "StoredPath.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class StartupTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        QSettings().clear();
    }

    void cleanup()
    {
        m_app.reset();
        m_data.reset();
    }

    void aFirstStartMakesTheCatalogueAndAsksForOnboarding()
    {
        m_app = std::make_unique<RollkeepApp>();

        const QString catalogue = m_data->filePath(u"Rollkeep/Rollkeep.db"_s);
        QVERIFY(QFileInfo(catalogue).isFile());
        QCOMPARE(m_app->rollManager().dbQueue().path(), catalogue);
        QStringList applied = m_app->rollManager().dbQueue().read(
            [](Database& database) { return DatabaseMigrator::appliedIdentifiers(database); });
        applied.sort();
        QStringList known = DatabaseManager::migrationIdentifiers();
        known.sort();
        QCOMPARE(applied, known);
        QVERIFY(m_app->rollManager().storageCoordinatorIDs().isEmpty());
        QCOMPARE(m_app->activityManager().selectedRollID(), std::nullopt);
        QVERIFY(m_app->presentOnboarding());
        // The launch defaults are registered, and nothing is stored.
        QCOMPARE(UserDefaults::registeredDefault(u"fileSource"_s), QVariant(1));
        QCOMPARE(UserDefaults::registeredDefault(u"onboardingComplete"_s), QVariant(false));
        QVERIFY(QSettings().allKeys().isEmpty());

        m_app->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
        Onboarding* sheet = m_app->onboardingSheet();
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), 5000);
        QCOMPARE(sheet->parentWidget(), m_app->mainWindow());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    }

    void aCompletedOnboardingIsNotShownAgain()
    {
        UserDefaults().setOnboardingComplete(true);
        m_app = std::make_unique<RollkeepApp>();
        QVERIFY(!m_app->presentOnboarding());
        m_app->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
        QCOMPARE(m_app->onboardingSheet(), nullptr);
    }

    void anEarlierCatalogueIsMigratedBeforeItsRollsAreRead()
    {
        // A catalogue as an early version left it: rolls had no names yet.
        const QString folder = m_data->filePath(u"Rollkeep"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString scans = m_data->filePath(u"scans/Summer 1998"_s);
        QVERIFY(QDir().mkpath(scans));
        qint64 rollID = 0;
        {
            DatabaseQueue queue(folder + u"/Rollkeep.db"_s);
            DatabaseManager::migrator().migrate(queue, u"v2_MetadataView"_s);
            rollID = queue.write([&](Database& database) {
                database.execute(u"INSERT INTO \"filmRoll\" (\"directoryURL\") VALUES (?)"_s, {StoredPath::encode(scans)});
                return database.lastInsertRowId();
            });
        }

        StoreLogCapture log;
        m_app = std::make_unique<RollkeepApp>();

        const QStringList store = log.lines(u"Rollkeep.DatabaseManager"_s);
        QCOMPARE(store, (QStringList{u"Preparing database..."_s, u"Migration complete."_s}));
        QVERIFY(m_app->rollManager().hasStorageCoordinator(rollID));
        QCOMPARE(m_app->rollManager().storageCoordinatorFolder(rollID), std::optional<QString>(scans));
        QCOMPARE(m_app->activityManager().selectedRollID(), std::optional<qint64>(rollID));
        const auto name = m_app->rollManager().dbQueue().read([&](Database& database) {
            return FilmRoll::fetchOne(database, rollID)->name;
        });
        QCOMPARE(name, u"Summer 1998"_s);
    }

    void aFailedOpeningLeavesNothingOpen()
    {
        const QString folder = m_data->filePath(u"Rollkeep"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile notADatabase(folder + u"/Rollkeep.db"_s);
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();

        bool thrown = false;
        try {
            RollkeepApp app;
        } catch (const RollkeepError& error) {
            thrown = true;
            QVERIFY2(error.description().contains(u"not a database"_s), qPrintable(error.description()));
        }
        QVERIFY(thrown);
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RollkeepApp> m_app;
};

int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    StartupTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StartupTests.moc"
