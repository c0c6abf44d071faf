/*
 * Constructs RollkeepApp inside the test process on a temporary data folder and checks what a
 * start makes of the catalogue there, and what the user is told when it is missing, old, read-only
 * or no database. init() points XDG_DATA_HOME at the new folder and empties the settings before a
 * test constructs the app, whose start depends on both. A restart is played by resetting m_app and
 * constructing it again, so the second start finds what the first one stored. Errors are read from
 * the ActivityManager, and in some tests from the alert or the edited control as well.
 */
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "CameraPicker.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseMigrator.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "FileSystemStream.h"
#include "MainWindow.h"
#include "FilmRollMetadata.h"
#include "Onboarding.h"
#include "RKCamera.h"
#include "ReadOnlyPath.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "ShutterSpeedField.h"
#include "StoreLogCapture.h"
#include "StoreError.h"
#include "StoredPath.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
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
        // The settings outlast a test: the onboarding flag or the remembered catalogue of the test
        // before would change what the next start does.
        QSettings().clear();
    }

    // A failed QVERIFY leaves the test function at once, but cleanup() still runs, so whatever
    // must be undone is undone here. The app goes first, while its folder still exists. Refused
    // watches are a static switch that would carry over into the next test, and a catalogue left
    // immutable could not be deleted with its folder.
    void cleanup()
    {
        m_app.reset();
        FileSystemStream::refuseWatchesForTesting(false);
        ReadOnlyPath::undo(m_readOnly);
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
        // Both lists are sorted, so the check is that the same migrations were applied, whatever
        // order they are read in.
        applied.sort();
        QStringList known = DatabaseManager::migrationIdentifiers();
        known.sort();
        QCOMPARE(applied, known);
        QVERIFY(m_app->rollManager().storageCoordinatorIDs().isEmpty());
        QCOMPARE(m_app->activityManager().selectedRollID(), std::nullopt);
        QVERIFY(m_app->presentOnboarding());
        // The launch defaults are registered, and nothing is stored but
        // the catalogue's place.
        QCOMPARE(UserDefaults::registeredDefault(u"fileSource"_s), QVariant(1));
        // A registered default is not a stored value, which is why the key is missing from
        // allKeys() in the next check.
        QCOMPARE(UserDefaults::registeredDefault(u"onboardingComplete"_s), QVariant(false));
        QCOMPARE(QSettings().allKeys(), QStringList{UserDefaults::usedCatalogueKey});
        // The remembered path has its symbolic links resolved. canonicalFilePath() is empty for a
        // file that does not exist, so this relies on the isFile() check above.
        QCOMPARE(UserDefaults().usedCatalogue(), QFileInfo(catalogue).canonicalFilePath());

        m_app->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
        Onboarding* sheet = m_app->onboardingSheet();
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), 5000);
        QCOMPARE(sheet->parentWidget(), m_app->mainWindow());
        // Over a main window whose content waits for it, and which can
        // still be closed.
        QCOMPARE(sheet->windowModality(), Qt::NonModal);
        QVERIFY(!m_app->mainWindow()->centralWidget()->isEnabled());
        QVERIFY(!m_app->mainWindow()->menuBar()->isEnabled());
    }

    // A catalogue that cannot be written is said so at start-up, before any
    // edit; an edit made anyway shows the alert naming the catalogue and
    // SQLite's reason, and the field goes back to the stored value.
    void aReadOnlyCatalogueIsReportedAndARefusedEditIsUndoneInItsField()
    {
        // Without this the onboarding sheet would come up and the main window's content would be
        // disabled.
        UserDefaults().setOnboardingComplete(true);
        m_app = std::make_unique<RollkeepApp>();
        const QString catalogue = m_app->rollManager().dbQueue().path();
        FilmRoll roll = FilmRoll::collection(u"Roll 1"_s, FileSource::filmScanner);
        // The 1.0 matters: 1 / 60 in integers is 0.
        roll.shutterSpeed = 1.0 / 60;
        m_app->rollManager().dbQueue().write([&](Database& database) {
            roll.insert(database);
            // Taken right after the roll's own insert; once the camera is inserted, the last row
            // id is the camera's.
            roll.id = database.lastInsertRowId();
            RKCamera camera;
            camera.make = u"Nikon"_s;
            camera.model = u"FM2"_s;
            camera.insert(database);
        });
        QVERIFY(!m_app->activityManager().showError());
        // Closed before the file is made read-only, because a file already open for writing keeps
        // that access. The next start has to open it as it then is.
        m_app.reset();
        if (!ReadOnlyPath::make(catalogue, m_readOnly))
            QSKIP("running as root, and the catalogue cannot be made immutable here either: root writes anywhere");

        m_app = std::make_unique<RollkeepApp>();
        ActivityManager& activity = m_app->activityManager();
        QVERIFY(activity.showError());
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::catalogueReadOnly);
        QVERIFY2(activity.latestError()->description().contains(u"\u201C"_s + catalogue + u"\u201D is read-only ("_s),
                 qPrintable(activity.latestError()->description()));
        m_app->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->mainWindow()->contentView()->errorAlert(), 5000);
        QCOMPARE(m_app->mainWindow()->contentView()->errorAlert()->windowTitle(), u"Catalogue Is Read-Only"_s);
        // Lowered so that the wait after the edit can only be met by a new error, not by the one
        // from the start.
        activity.setShowError(false);

        const std::optional<FilmRollMetadata> metadata = m_app->rollManager().dbQueue().read(
            [&](Database& database) { return FilmRollMetadata::fetchOne(database, roll.id); });
        QVERIFY(metadata);
        // The field is built on its own, outside the main window, from metadata read from the
        // read-only catalogue: reading still works.
        ShutterSpeedField field(m_app->context(), *metadata);
        field.show();
        auto* text = field.findChild<QLineEdit*>();
        QVERIFY(text);
        const QString stored = text->text();
        QVERIFY(stored.contains(u"1/60"_s));
        text->setFocus();
        // With everything selected, the typed text replaces the stored one instead of being added
        // to it; Return then commits it.
        text->selectAll();
        QTest::keyClicks(text, u"1/250"_s);
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 5000);
        const MetadataWriteError& error = *activity.latestError();
        QCOMPARE(error.kind(), MetadataWriteError::Kind::catalogueWrite);
        QCOMPARE(error.title(), u"Change Not Saved"_s);
        QVERIFY2(error.description().contains(catalogue) && error.description().contains(u"readonly"_s),
                 qPrintable(error.description()));
        // Compared without waiting: the field has to be back at its old text by the time the error
        // shows.
        QCOMPARE(text->text(), stored);

        // A picker's refused choice goes back to the stored one too.
        activity.setShowError(false);
        CameraPicker picker(m_app->context(), *metadata);
        picker.show();
        // One camera was stored, so the list is complete at firstModelRow() + 1 rows, with the
        // camera last. Pressing End before it is loaded would not choose it, and no write would be
        // tried.
        QTRY_COMPARE_WITH_TIMEOUT(picker.count(), picker.firstModelRow() + 1, 5000);
        QCOMPARE(picker.currentIndex(), 0);
        picker.setFocus();
        QTest::keyClick(&picker, Qt::Key_End);
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 5000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::catalogueWrite);
        // Waited for, unlike the text field above, since the picker may go back a little after the
        // error is raised.
        QTRY_COMPARE_WITH_TIMEOUT(picker.currentIndex(), 0, 5000);
        QCOMPARE(picker.currentText(), u"From Filename"_s);
    }

    // Moved or deleted while open, the catalogue takes no write: SQLite
    // calls it read-only, and the alert says what happened instead.
    void aCatalogueMovedOrDeletedWhileOpenIsSaidSo_data()
    {
        QTest::addColumn<QString>("how");
        // The connection keeps the unlinked file open, so on Linux the removal itself succeeds and
        // only the path is gone.
        QTest::newRow("deleted") << u"deleted"_s;
        QTest::newRow("renamed") << u"renamed"_s;
        QTest::newRow("replaced by a copy") << u"replaced"_s;
    }

    void aCatalogueMovedOrDeletedWhileOpenIsSaidSo()
    {
        QFETCH(QString, how);
        UserDefaults().setOnboardingComplete(true);
        m_app = std::make_unique<RollkeepApp>();
        DatabaseQueue& queue = m_app->rollManager().dbQueue();
        const QString catalogue = queue.path();
        if (how == u"deleted"_s) {
            QVERIFY(QFile::remove(catalogue));
        } else if (how == u"renamed"_s) {
            QVERIFY(QFile::rename(catalogue, catalogue + u".old"_s));
        } else {
            // The path ends up with a file of the same content, but not the file the connection
            // has open, so looking whether the path exists would not tell the difference. The
            // original is removed first because QFile::rename() does not overwrite.
            QVERIFY(QFile::copy(catalogue, catalogue + u".copy"_s));
            QVERIFY(QFile::remove(catalogue));
            QVERIFY(QFile::rename(catalogue + u".copy"_s, catalogue));
        }
        ActivityManager& activity = m_app->activityManager();
        // The loss alone reports nothing; it takes the refused write below.
        QVERIFY(!activity.showError());

        // The failure reaches the user in two ways: the caller gets the exception, and the
        // activity manager gets an error, which may need the event loop to arrive.
        QVERIFY_THROWS_EXCEPTION(StoreError, queue.write([](Database& database) {
            FilmRoll::collection(u"Roll 1"_s, FileSource::filmScanner).insert(database);
        }));
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 5000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::catalogueGone);
        QVERIFY2(activity.latestError()->description().contains(u"\u201C"_s + catalogue
                                                                + u"\u201D was moved or deleted"_s),
                 qPrintable(activity.latestError()->description()));
    }

    // The settings remember the catalogue last used: a start that finds
    // none there makes a new, empty one and says so, and where.
    void aStartThatFindsNoCatalogueWhereOneWasUsedSaysANewOneWasMade_data()
    {
        // "before" is what an earlier start left behind, and "said" is whether the next start must
        // report a new catalogue.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("said");
        QTest::newRow("first start") << u"nothing"_s << false;
        QTest::newRow("catalogue there as left") << u"kept"_s << false;
        QTest::newRow("catalogue deleted since") << u"deleted"_s << true;
        // The settings then name a catalogue that is gone, but in another folder than the one now
        // used. A missing file at the remembered path is therefore not enough for the message; it
        // has to be the path of this start.
        QTest::newRow("last start on another data folder") << u"elsewhere"_s << false;
    }

    void aStartThatFindsNoCatalogueWhereOneWasUsedSaysANewOneWasMade()
    {
        QFETCH(QString, before);
        QFETCH(bool, said);
        UserDefaults().setOnboardingComplete(true);
        const QString catalogue = m_data->filePath(u"Rollkeep/Rollkeep.db"_s);
        if (before != u"nothing"_s) {
            // Lives only to the end of this block, so in the "elsewhere" case the catalogue made
            // in it is deleted before the start under test.
            QTemporaryDir elsewhere;
            if (before == u"elsewhere"_s)
                qputenv("XDG_DATA_HOME", elsewhere.path().toUtf8());
            m_app = std::make_unique<RollkeepApp>();
            // The earlier start is over before the file is removed, so this is a loss between two
            // runs, not one under an open connection.
            m_app.reset();
            qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
            if (before == u"deleted"_s)
                QVERIFY(QFile::remove(catalogue));
        }

        m_app = std::make_unique<RollkeepApp>();
        ActivityManager& activity = m_app->activityManager();
        // Read straight after construction: the start itself raises this error, before a window is
        // shown.
        QCOMPARE(activity.showError(), said);
        QVERIFY(QFileInfo(catalogue).isFile());
        // Holds for each row: whatever was remembered before, the settings now name the catalogue
        // of this start.
        QCOMPARE(UserDefaults().usedCatalogue(), QFileInfo(catalogue).canonicalFilePath());
        if (!said)
            return;
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::catalogueMadeAnew);
        QVERIFY2(activity.latestError()->description().contains(u"\u201C"_s + catalogue + u"\u201D"_s)
                     && activity.latestError()->description().contains(u"a new, empty catalogue was made"_s),
                 qPrintable(activity.latestError()->description()));
        m_app->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->mainWindow()->contentView()->errorAlert(), 5000);
        QCOMPARE(m_app->mainWindow()->contentView()->errorAlert()->windowTitle(), u"New Catalogue Made"_s);
    }

    void aCompletedOnboardingIsNotShownAgain()
    {
        UserDefaults().setOnboardingComplete(true);
        m_app = std::make_unique<RollkeepApp>();
        QVERIFY(!m_app->presentOnboarding());
        m_app->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
        // Looked at only once the window is exposed, the point at which the first-start test
        // already finds its sheet.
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
            // The scope closes this connection before the app opens the same file.
            DatabaseQueue queue(folder + u"/Rollkeep.db"_s);
            // Stops after the named migration, leaving the later ones for the app to apply.
            DatabaseManager::migrator().migrate(queue, u"v2_MetadataView"_s);
            rollID = queue.write([&](Database& database) {
                // Plain SQL with a single column, since a FilmRoll carries a name and this table
                // has no place for one yet.
                database.execute(u"INSERT INTO \"filmRoll\" (\"directoryURL\") VALUES (?)"_s, {StoredPath::encode(scans)});
                return database.lastInsertRowId();
            });
        }

        // Has to exist before the app, which logs these lines while it is being constructed.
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
        // The migrated roll is named after the last part of its folder: "scans/Summer 1998" gives
        // "Summer 1998".
        QCOMPARE(name, u"Summer 1998"_s);
    }

    // Started while the kernel refuses every watch (the user's inotify
    // watches all taken by other programs): the roll's scans, one of them
    // added while Rollkeep was closed, are listed, and the window says that
    // live updates are off for its folder, and why.
    void aRollWhoseFolderCannotBeWatchedIsListedAndSaidSo()
    {
        UserDefaults().setOnboardingComplete(true);
        const QString scans = m_data->filePath(u"scans/Roll1"_s);
        QVERIFY(QDir().mkpath(scans));
        const auto writeScan = [&](int frame) {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::darkRed);
            return image.save(scans + u"/frame_%1.jpg"_s.arg(frame), "JPEG");
        };
        QVERIFY(writeScan(1) && writeScan(2));
        m_app = std::make_unique<RollkeepApp>();
        const qint64 rollID = *await(m_app->rollManager().addRoll(scans, FileSource::filmScanner)).id;
        m_app.reset();
        // Written while no app runs, so no watch can report it; the next start has to find it by
        // listing the folder.
        QVERIFY(writeScan(3));

        // Switched on before the app exists, so that the first watch it asks for is already
        // refused.
        FileSystemStream::refuseWatchesForTesting(true);
        m_app = std::make_unique<RollkeepApp>();
        ActivityManager& activity = m_app->activityManager();
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 10000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::liveUpdatesOff);
        QCOMPARE(activity.latestError()->title(), u"Live Updates Off"_s);
        const QString said = activity.latestError()->description();
        // The text must name the folder concerned and the kernel setting that limits the watches.
        QVERIFY2(said.contains(u"\u201C"_s + scans + u"\u201D"_s) && said.contains(u"fs.inotify.max_user_watches"_s),
                 qPrintable(said));
        // The catalogue is read again on each try, until frames 1 and 2 from the first start and
        // frame 3 from the time between are all in it. The expected 3 is a qsizetype to match
        // size(), as the comparison needs one type on both sides.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->rollManager().dbQueue().read([&](Database& database) {
            return FilmRoll::fetchOne(database, rollID)->images(database).size();
        }), qsizetype(3), 10000);
    }

    void aFailedOpeningLeavesNothingOpen()
    {
        const QString folder = m_data->filePath(u"Rollkeep"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile notADatabase(folder + u"/Rollkeep.db"_s);
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();

        // Set in the handler, so a constructor that returns normally fails the check at the end
        // instead of passing unnoticed.
        bool thrown = false;
        try {
            // A constructor that throws leaves no object behind, but the members already built are
            // destroyed before the handler runs. An exception of a type not derived from
            // RollkeepError would escape the test.
            RollkeepApp app;
        } catch (const RollkeepError& error) {
            thrown = true;
            QVERIFY2(error.description().contains(u"not a database"_s), qPrintable(error.description()));
        }
        QVERIFY(thrown);
    }

private:
    // Declared before m_app and so destroyed after it: the folder outlives the app even without
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RollkeepApp> m_app;
    QString m_readOnly;
};

int main(int argc, char* argv[])
{
    // Constructed ahead of QApplication and the tests, and destroyed after both.
    AppTestFolders folders;
    QApplication application(argc, argv);
    StartupTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StartupTests.moc"
