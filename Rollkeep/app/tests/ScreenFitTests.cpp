#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "EditSheet.h"
#include "MainWindow.h"
#include "MetadataViewerWindow.h"
#include "RollkeepApp.h"
#include "ScreenFit.h"
#include "SettingsWindow.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The main window's geometry as saved on a 2560 x 1440 screen, towards its
// lower right corner.
QByteArray geometrySavedOnALargeScreen()
{
    QMainWindow window;
    window.setGeometry(1300, 560, 1200, 800);
    return window.saveGeometry();
}

QString describe(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect available = window->screen()->availableGeometry();
    return u"%1: frame %2,%3 %4x%5 on an available area of %6,%7 %8x%9"_s.arg(QString::fromLatin1(window->metaObject()->className()))
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height());
}

bool onItsScreen(const QWidget* window)
{
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}

EditSheet* shownSheet()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* sheet = qobject_cast<EditSheet*>(widget); sheet && sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

} // namespace

// Run once for each screen of the ones photographers have (a small laptop,
// a scaled full-HD screen, an old 4:3 one, a scaled small one): every window
// opens with its whole frame inside the screen's available area.
class ScreenFitTests : public AppTestCase {
    Q_OBJECT

private Q_SLOTS:
    void fittedMovesInBeforeItShrinks_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect available(0, 30, 1024, 738);
        QTest::newRow("inside") << QRect(10, 40, 500, 400) << QRect(10, 40, 500, 400);
        QTest::newRow("below the bottom edge") << QRect(100, 500, 600, 300) << QRect(100, 468, 600, 300);
        QTest::newRow("off to the right and above") << QRect(900, 0, 400, 300) << QRect(624, 30, 400, 300);
        QTest::newRow("larger than the area") << QRect(-50, 10, 1300, 900) << available;
        QTest::newRow("taller only") << QRect(200, 100, 300, 800) << QRect(200, 30, 300, 738);
    }

    void fittedMovesInBeforeItShrinks()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(ScreenFit::fitted(frame, QRect(0, 30, 1024, 738)), fitted);
    }

    void everyWindowOpensOnTheScreen()
    {
        // A main window remembered from a larger screen.
        m_app.reset();
        QSettings().clear();
        UserDefaults().setOnboardingComplete(true);
        UserDefaults().setMainWindowGeometry(geometrySavedOnALargeScreen());
        m_app = std::make_unique<RollkeepApp>();

        QVERIFY(showActiveMainWindow());
        MainWindow* main = m_app->mainWindow();
        QTRY_VERIFY2(onItsScreen(main), qPrintable(describe(main)));

        m_app->showSettings();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->settingsWindow()));
        QTRY_VERIFY2(onItsScreen(m_app->settingsWindow()), qPrintable(describe(m_app->settingsWindow())));
        m_app->settingsWindow()->close();

        const FilmRoll roll = AppTestCatalogue::storeRoll(queue(), u"Roll 1"_s);
        const FilmPhoto photo
            = AppTestCatalogue::storeScan(queue(), roll, m_data->filePath(u"frame01.jpg"_s));
        MetadataViewerWindow* viewer = m_app->openMetadataViewer(photo.id);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QTRY_VERIFY2(onItsScreen(viewer), qPrintable(describe(viewer)));
        viewer->close();

        for (void (ActivityManager::*create)() : { &ActivityManager::createCamera, &ActivityManager::createLens }) {
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            (m_app->activityManager().*create)();
            QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 10000);
            EditSheet* sheet = shownSheet();
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            QTRY_VERIFY2(onItsScreen(sheet), qPrintable(describe(sheet)));
            // Save and Cancel are within reach.
            const QRect cancel(sheet->cancelButton()->mapTo(sheet, QPoint()), sheet->cancelButton()->size());
            QVERIFY(sheet->rect().contains(cancel));
            sheet->reject();
            QTRY_VERIFY_WITH_TIMEOUT(!shownSheet(), 10000);
        }
    }
};

QTEST_MAIN(ScreenFitTests)
#include "ScreenFitTests.moc"
