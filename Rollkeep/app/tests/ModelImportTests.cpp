/*
 * Drives a models import through the real menu action, file panel and progress dialog, then checks
 * the database. Two backup files with the same cameras are written once to a temporary folder, and
 * before each data row the app is set up again with one camera of its own. Each test picks a file
 * through the panel helper, which returns while the import is still running, so the test can watch
 * or cancel it. Signal spies tell how the import ended, and the database queue shows what was
 * stored.
 */
#include "AppTestCase.h"
#include "AppTestFolders.h"
#include "LargeModelsBackup.h"

#include "CustomsManager.h"
#include "CustomsManagerBox.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FileCommands.h"
#include "MenuBar.h"
#include "ModelsBackupTransfer.h"
#include "RKCamera.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Large enough that its import takes many turns of the event loop.
constexpr int largeBackupCameras = 50000;
// In milliseconds, so ten minutes; the waits using it end as soon as their condition holds.
constexpr int waitLimit = 600000;

qint64 cameraCount(DatabaseQueue& queue)
{
    return queue.read([](Database& database) { return database.scalar(u"SELECT count(*) FROM camera"_s).toLongLong(); });
}

} // namespace

// File › Import… of a large models backup: the import runs while the
// window goes on answering, shows how far it has come, and stores all of
// the backup or, cancelled, nothing.
class ModelImportTests : public AppTestCase {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. Both files are closed when their QFile objects
    // go out of scope, so they are complete on disk before an import reads them.
    void initTestCase()
    {
        QFile file(m_backupFolder.filePath(u"Large Backup.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray backup = largeModelsBackup(largeBackupCameras);
        QVERIFY(file.write(backup) == backup.size());
        // The same models as Export writes them by default.
        QFile propertyList(m_backupFolder.filePath(u"Large Backup.plist"_s));
        QVERIFY(propertyList.open(QIODevice::WriteOnly));
        // Decoding the JSON and encoding it again gives both files the same models, so one
        // expected count serves both data rows.
        const QByteArray asPropertyList = CustomsManager::Box{CustomsManager::decode(backup, BackupContentType::json, file.fileName())}
                                              .representation(BackupContentType::propertyList);
        QVERIFY(propertyList.write(asPropertyList) == asPropertyList.size());
    }

    void init()
    {
        // Qt Test calls this slot before every data row, and it takes the place of the base
        // class's, which therefore has to be called explicitly.
        AppTestCase::init();
        QVERIFY(showActiveMainWindow());
        m_backup = m_app->menuBar()->backup();
        // One camera of the user's, which an import leaves as it is.
        queue().write([](Database& database) {
            RKCamera camera;
            camera.make = u"Leica"_s;
            camera.model = u"M6"_s;
            camera.insert(database);
        });
    }

    void aLargeImportShowsItsProgressAndStoresAll_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("JSON") << u"Large Backup.json"_s;
        QTest::newRow("property list") << u"Large Backup.plist"_s;
    }

    void aLargeImportShowsItsProgressAndStoresAll()
    {
        QFETCH(QString, name);
        // The spy is attached before the import starts, so that its signal can't be missed.
        QSignalSpy imported(m_backup, &ModelsBackupTransfer::imported);
        QList<int> shown;
        QVERIFY(chooseTheBackupInTheImportPanel(name));
        QProgressDialog* note = m_backup->importNote();
        QVERIFY(note);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        // Filled while the wait below spins the event loop. The check after it needs a value
        // strictly between the ends: 0, 420, 1000 would pass, but 0, 1000 would not.
        connect(note->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
                [&shown](int value) { shown.append(value); });
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 1, waitLimit);
        // The note moved on while the import ran: the window was answering.
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(), [](int value) { return value > 0 && value < 1000; }),
                 qPrintable(u"%1 values shown"_s.arg(shown.size())));
        QVERIFY(!m_backup->importNote());
        // 50000 imported plus the one inserted in init, so 50001.
        QCOMPARE(cameraCount(queue()), largeBackupCameras + 1);
        QVERIFY(!m_backup->alert());
    }

    void aCancelledImportStoresNothing_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("the Cancel button") << u"cancel"_s;
        QTest::newRow("Escape") << u"escape"_s;
    }

    void aCancelledImportStoresNothing()
    {
        QFETCH(QString, gesture);
        // Comparing whole JSON snapshots also catches a changed record, which a count would miss.
        const CustomsManager before = CustomsManager::read(queue());
        QSignalSpy cancelled(m_backup, &ModelsBackupTransfer::importCancelled);
        QSignalSpy imported(m_backup, &ModelsBackupTransfer::imported);
        QVERIFY(chooseTheBackupInTheImportPanel(u"Large Backup.json"_s));
        QProgressDialog* note = m_backup->importNote();
        QVERIFY(note);
        // Active, not merely exposed, because Escape is sent to the application's focus widget.
        QVERIFY(QTest::qWaitForWindowActive(note));
        // Cancelled in the middle of its write, with records already placed.
        QTRY_VERIFY_WITH_TIMEOUT(note->value() > 0, waitLimit);
        if (gesture == u"cancel")
            QTest::mouseClick(note->findChild<QPushButton*>(), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Waiting for this signal first makes the checks below look at a finished cancellation.
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.size(), 1, waitLimit);
        QCOMPARE(imported.size(), 0);
        QVERIFY(!m_backup->isImporting());
        QVERIFY(!m_backup->alert());
        QVERIFY(CustomsManager::read(queue()).toJson() == before.toJson());
    }

private:
    // File › Import…, the backup's name typed into the panel and Return.
    bool chooseTheBackupInTheImportPanel(const QString& fileName)
    {
        // The panel is looked up as soon as trigger returns, so the action must open it without
        // blocking.
        m_app->menuBar()->fileCommands()->importAction()->trigger();
        QFileDialog* panel = m_backup->panel();
        if (!panel || !QTest::qWaitForWindowExposed(panel))
            return false;
        // Lets the bare file name typed below resolve to the backup folder.
        panel->setDirectory(m_backupFolder.path());
        auto* name = panel->findChild<QLineEdit*>(u"fileNameEdit"_s);
        if (!name)
            return false;
        name->setFocus();
        QTest::keyClicks(name, fileName);
        QTest::keyClick(name, Qt::Key_Return);
        // True once the import is seen running; a backup small enough to finish between two polls
        // would end in false after ten seconds.
        return QTest::qWaitFor([&] { return m_backup->isImporting(); }, 10000);
    }

    QTemporaryDir m_backupFolder;
    ModelsBackupTransfer* m_backup = nullptr;
};

int main(int argc, char* argv[])
{
    // Declared before the application, so it is set up first and destroyed last.
    AppTestFolders folders;
    QApplication application(argc, argv);
    ModelImportTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ModelImportTests.moc"
