#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "ContentView.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "MainWindow.h"
#include "MetadataViewerWindow.h"
#include "PhotoMetadataView.h"
#include "RollManager.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class WindowTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_app = startFreshApplication(*m_data);
    }

    void cleanup()
    {
        m_app.reset();
        m_data.reset();
    }

    void theMainWindowHidesOnCloseAndComesBackWithItsState()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        m_app->activityManager().selectRollID(roll.id);
        m_app->showMainWindow();
        MainWindow* window = m_app->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), u"Rollkeep"_s);
        QCOMPARE(window->objectName(), u"Rollkeep"_s);
        QVERIFY(window->contentView());

        QVERIFY(window->close());
        QVERIFY(window->isHidden());
        QCOMPARE(m_app->mainWindow(), window);

        // Ctrl+0 from another of the application's windows.
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTest::keyClick(settings, Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
        QCOMPARE(m_app->mainWindow(), window);
        QCOMPARE(m_app->activityManager().selectedRollID(), roll.id);
    }

    void theSettingsWindowIsNonModalAndSixHundredWideOnEveryTab()
    {
        m_app->showSettings();
        SettingsWindow* settings = m_app->settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(!settings->isModal());
        QTabWidget* tabs = settings->tabs();
        QStringList labels;
        QList<int> heights;
        for (int index = 0; index < tabs->count(); ++index) {
            labels << tabs->tabText(index);
            tabs->setCurrentIndex(index);
            QCOMPARE(settings->width(), 600);
            heights << settings->height();
        }
        QCOMPARE(labels, (QStringList{u"General"_s, u"Film Processes"_s, u"Updates"_s}));
        // The height follows the tab: the Updates tab's page is taller than the General tab's form.
        QVERIFY2(heights.at(2) > heights.at(0), qPrintable(u"%1 vs %2"_s.arg(heights.at(2)).arg(heights.at(0))));

        // Showing it again brings the same window forward.
        m_app->showSettings();
        QCOMPARE(m_app->settingsWindow(), settings);
    }

    void oneViewerWindowPerPhoto()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        const FilmPhoto first = storePhoto(roll, u"one.jpg"_s);
        const FilmPhoto second = storePhoto(roll, u"two.jpg"_s);

        MetadataViewerWindow* viewer = m_app->openMetadataViewer(first.id);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->objectName(), u"MetadataViewer"_s);
        QVERIFY(viewer->view());
        QTRY_COMPARE_WITH_TIMEOUT(viewer->windowTitle(), u"one \u2014 Roll 1"_s, 5000);

        // Asked for again, from a view: the same window.
        Q_EMIT m_app->activityManager().metadataViewerRequested(first.id);
        QCOMPARE(m_app->metadataViewer(first.id), viewer);
        MetadataViewerWindow* other = m_app->openMetadataViewer(second.id);
        QVERIFY(other != viewer);

        // A closed viewer is gone; asking again opens a new one.
        QVERIFY(viewer->close());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->metadataViewer(first.id), nullptr, 5000);
        QVERIFY(m_app->openMetadataViewer(first.id));
    }

    void aViewerWithoutAPhotoSaysSo()
    {
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->view(), nullptr);
        const QList<QLabel*> labels = viewer->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), u"Missing Image"_s);
    }

private:
    FilmRoll storeRoll(const QString& name)
    {
        return AppTestCatalogue::storeRoll(m_app->rollManager().dbQueue(), name);
    }

    FilmPhoto storePhoto(const FilmRoll& roll, const QString& fileName)
    {
        return AppTestCatalogue::storeScan(m_app->rollManager().dbQueue(), roll, m_data->filePath(fileName));
    }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RollkeepApp> m_app;
};

int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    WindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowTests.moc"
