#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"

#include "ActivityManager.h"
#include "ContentView.h"
#include "EditSheet.h"
#include "MainWindow.h"
#include "MetadataViewerWindow.h"
#include "Onboarding.h"
#include "OnboardingManager.h"
#include "PhotoMetadataView.h"
#include "PhotoTable.h"
#include "PhotoTableModel.h"
#include "RollView.h"
#include "RollkeepApp.h"
#include "ScreenFit.h"
#include "SettingsWindow.h"
#include "UserDefaults.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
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

QString describe(const QWidget* control, const QRect& rect)
{
    const auto* label = qobject_cast<const QLabel*>(control);
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const QString text = label ? label->text() : button ? button->text() : control->accessibleName();
    return u"%1 \"%2\" at %3,%4 %5x%6"_s.arg(QString::fromLatin1(control->metaObject()->className()), text.left(40))
        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// What the user reads or sets: captions, buttons and value fields.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The part of `widget` its window shows: its rectangle in the window, cut
// by every widget it lies in (a scroll area's viewport among them).
QRect shownRect(const QWidget* widget)
{
    const QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* outer = widget->parentWidget(); outer && outer != window; outer = outer->parentWidget())
        shown &= QRect(outer->mapTo(window, QPoint()), outer->size());
    return shown & window->rect();
}

// Brings `widget` into sight in every scroll area it lies in, innermost first.
void scrollTo(QWidget* widget)
{
    for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        // By the whole widget: a text field would only show its cursor.
        if (auto* area = qobject_cast<QScrollArea*>(outer); area && area->widget() && area->widget()->isAncestorOf(widget)) {
            const QPoint centre = widget->mapTo(area->widget(), widget->rect().center());
            area->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + 1, widget->height() / 2 + 1);
        }
    }
}

// Every control of the window can be brought into sight whole, scrolling
// where the window is too small for it, and then lies under no other one.
// A scroll area is only ever scrolled to a control: one whose content fits
// never moves.
void verifyEveryControlWithinReach(QWidget* window, const QString& where)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (isControl(widget) && widget->isVisibleTo(window) && !widget->size().isEmpty())
            controls.append(widget);
    }
    QVERIFY2(!controls.isEmpty(), qPrintable(where));
    for (QWidget* control : controls) {
        scrollTo(control);
        const QRect whole(control->mapTo(window, QPoint()), control->size());
        const QRect shown = shownRect(control);
        QVERIFY2(shown == whole,
                 qPrintable(u"%1: %2 is shown only at %3,%4 %5x%6 in a window of %7x%8"_s.arg(where, describe(control, whole))
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(window->width()).arg(window->height())));
        for (const QWidget* other : controls) {
            if (other == control || other->isAncestorOf(control) || control->isAncestorOf(other))
                continue;
            const QRect otherShown = shownRect(other);
            QVERIFY2(!otherShown.intersects(shown),
                     qPrintable(u"%1: %2 lies under %3"_s.arg(where, describe(control, shown), describe(other, otherShown))));
        }
    }
}

void runToEnd(QAbstractAnimation* animation)
{
    if (animation)
        animation->setCurrentTime(animation->totalDuration());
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

    void theMainWindowComesBackWhereItWasLeft();
    void theViewerReachesEveryField();
    void theWelcomeReachesEveryFieldOnEachPage();
    void theSettingsReachEveryControlOnEachTab();
    void thePhotoTableShowsTheFileNames();
};

// The main window comes back where it was left, its frame against the top
// of the screen, start after start: not higher, and not a pixel further
// left each time.
void ScreenFitTests::theMainWindowComesBackWhereItWasLeft()
{
    QVERIFY(showActiveMainWindow());
    MainWindow* main = m_app->mainWindow();
    const QRect available = main->screen()->availableGeometry();
    const QMargins margins = ScreenFit::frameMargins(main);
    const QSize size = available.size() / 2;
    main->setGeometry(QRect(available.topLeft() + QPoint(100 + margins.left(), margins.top()), size));
    QTRY_COMPARE(main->frameGeometry().topLeft(), available.topLeft() + QPoint(100, 0));
    const QRect left = main->frameGeometry();
    for (int start = 0; start < 3; ++start) {
        main->close();
        m_app.reset();
        m_app = std::make_unique<RollkeepApp>();
        QVERIFY(showActiveMainWindow());
        main = m_app->mainWindow();
        QTRY_VERIFY2(onItsScreen(main), qPrintable(describe(main)));
        QCOMPARE(main->frameGeometry(), left);
    }
}

// A viewer on a screen shorter than its picture and fields scrolls them;
// each can be brought into sight and none lies under another.
void ScreenFitTests::theViewerReachesEveryField()
{
    const FilmRoll roll = AppTestCatalogue::storeRoll(queue(), u"Roll 1"_s);
    const FilmPhoto photo = AppTestCatalogue::storeScan(queue(), roll, m_data->filePath(u"frame01.jpg"_s));
    MetadataViewerWindow* viewer = m_app->openMetadataViewer(photo.id);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTRY_VERIFY_WITH_TIMEOUT(viewer->view()->controls(), 10000);
    QTRY_VERIFY2(onItsScreen(viewer), qPrintable(describe(viewer)));
    verifyEveryControlWithinReach(viewer, u"viewer"_s);
}

// The welcome on a fresh profile: every page's fields and the buttons under
// them can be reached, none under another.
void ScreenFitTests::theWelcomeReachesEveryFieldOnEachPage()
{
    m_app.reset();
    QSettings().clear();
    m_app = std::make_unique<RollkeepApp>();
    m_app->showMainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_app->onboardingSheet() && m_app->onboardingSheet()->isVisible(), 10000);
    Onboarding* sheet = m_app->onboardingSheet();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTRY_VERIFY2(onItsScreen(sheet), qPrintable(describe(sheet)));
    for (OnboardingStep step : { OnboardingStep::welcome, OnboardingStep::features, OnboardingStep::defaultModels,
             OnboardingStep::film, OnboardingStep::camera, OnboardingStep::lens, OnboardingStep::folder }) {
        sheet->manager().setSelection(step);
        runToEnd(sheet->pageTransition());
        // The new page is laid out as its events are handled.
        QTRY_VERIFY(!sheet->pageTransition());
        QCoreApplication::sendPostedEvents();
        verifyEveryControlWithinReach(sheet, OnboardingSteps::title(step));
    }
}

// Each settings tab's controls can be reached, none under another.
void ScreenFitTests::theSettingsReachEveryControlOnEachTab()
{
    m_app->showSettings();
    SettingsWindow* settings = m_app->settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    auto* tabs = settings->findChild<QTabWidget*>();
    QVERIFY(tabs);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::sendPostedEvents();
        QTRY_VERIFY2(onItsScreen(settings), qPrintable(describe(settings)));
        verifyEveryControlWithinReach(settings, tabs->tabText(tab));
    }
}

// However narrow the window, the photo table keeps room for the thumbnails
// and the file names: the window scrolls to them.
void ScreenFitTests::thePhotoTableShowsTheFileNames()
{
    const FilmRoll roll = AppTestCatalogue::storeRoll(queue(), u"Roll 1"_s);
    AppTestCatalogue::storeScan(queue(), roll, m_data->filePath(u"frame01.jpg"_s));
    m_app->activityManager().selectRollID(roll.id);
    QVERIFY(showActiveMainWindow());
    MainWindow* main = m_app->mainWindow();
    QTRY_VERIFY2(onItsScreen(main), qPrintable(describe(main)));
    auto* table = main->contentView()->rollView()->findChild<PhotoTable*>();
    QVERIFY(table);
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, 10000);
    scrollTo(table);
    QCoreApplication::sendPostedEvents();
    const QRect shown = shownRect(table->viewport());
    const QRect names(table->viewport()->mapTo(main, QPoint(table->columnViewportPosition(PhotoTableModel::filename), 0)),
                      QSize(table->columnWidth(PhotoTableModel::filename), 1));
    QVERIFY2(shown.left() <= names.left() && names.right() <= shown.right(),
             qPrintable(u"file names at %1-%2, the table shown at %3-%4"_s.arg(names.left()).arg(names.right())
                            .arg(shown.left()).arg(shown.right())));
}

QTEST_MAIN(ScreenFitTests)
#include "ScreenFitTests.moc"
