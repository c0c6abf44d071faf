/*
 * Drives the running application through its menus and checks what the entries do, mostly by
 * pressing their shortcuts or triggering their actions. Each test starts from an active main
 * window, stores rolls, cameras and photos through the database queue, selects a roll in the
 * ActivityManager, and then reads back settings, alerts, files or catalogue rows. Much of the work
 * runs on the database queue or on folder watches, so results are mostly awaited with QTRY macros
 * or signal spies, while plain checks mark what must hold at once. Dialogs, the clipboard and URL
 * handlers outlive a single step, so the tests close, replace or unset them themselves. main sets
 * up folders and environment before any Qt application object exists.
 */
#include "AppTestCase.h"
#include "AppTestCatalogue.h"
#include "AppTestFolders.h"
#include "BusyQueue.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "ContentView.h"
#include "CustomsManagerBox.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "CommittingLineEdit.h"
#include "EditCommands.h"
#include "ExposureValueField.h"
#include "FileCommands.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FilmDatePicker.h"
#include "FilmRollCommands.h"
#include "FilmRollInspector.h"
#include "FileSystemStream.h"
#include "HelpCommands.h"
#include "HelpLinks.h"
#include "LibraryCommands.h"
#include "MainWindow.h"
#include "MenuBar.h"
#include "MetaInspector.h"
#include "ModelsBackupTransfer.h"
#include "NewModelCommands.h"
#include "PhotoTable.h"
#include "PhotoTableModel.h"
#include "PhotoThumbnailDelegate.h"
#include "RKCamera.h"
#include "RollManager.h"
#include "RollTabCommands.h"
#include "RollView.h"
#include "RollkeepApp.h"
#include "SettingsWindow.h"
#include "StatusBar.h"
#include "ThumbnailCache.h"
#include "UserDefaults.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Receives the web addresses the application opens.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Kept in order of arrival, repeats included, so tests can compare the whole list or count how
    // many opens got through.
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this by the name given as a string to setUrlHandler, so it must stay
    // a slot, and a new name must be changed in those calls too.
    void openUrl(const QUrl& url) { urls.append(url); }
};

namespace {

// Every field of every record, the pairings included, in order.
bool sameBackup(const CustomsManager& a, const CustomsManager& b)
{
    // Both sides are compared in the form toJson gives them, so a field it does not write would
    // not be noticed here.
    return a.toJson() == b.toJson();
}

// The ID is left unset. A test that needs it inserts the record first and takes the ID from
// lastInsertRowId.
RKCamera camera(const QString& make, const QString& model)
{
    RKCamera made;
    made.make = make;
    made.model = model;
    return made;
}

// The selection states for the enabled-entries test. The two empty kinds get no photo, and
// writingFolder is a folder roll with a photo whose ID is also put in the writing set.
enum class RollKind { none, emptyCollection, collection, emptyFolder, folder, writingFolder };

// Gives a menu's entries as the user reads them: "&File" becomes "File" and a separator becomes
// "-". Each action yields exactly one text, so positions match those in a list of shortcuts built
// from the same actions.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text().remove(u'&'));
    return texts;
}

// Searches depth first in menu order and returns the first match, or null. Texts are compared
// without their mnemonic mark. An entry that opens a submenu is tested by its own text before its
// contents are searched, so a search of File for "New" yields the submenu's entry.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text().remove(u'&') == text)
            return action;
        // Only a hit ends the search here. A submenu without the text lets the loop go on to the
        // next entry.
        if (action->menu())
            if (QAction* found = entry(action->menu(), text))
                return found;
    }
    return nullptr;
}

} // namespace

// Each private slot is a test that QTest finds by name, and a slot with the same name plus _data
// supplies its rows. The class is declared in a source file, so its moc output has to be included
// at the end of that file.
class MenuTests : public AppTestCase {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test and every data row. It hides the base class's init, which
    // therefore has to be called by hand, and first, because m_app is used right after it. A
    // failed check here keeps the test itself from running.
    void init()
    {
        AppTestCase::init();
        QVERIFY(showActiveMainWindow());
        m_menus = m_app->menuBar();
        QVERIFY(m_menus);
    }

    // The texts and shortcuts of a row are parallel lists. A separator is "-" with an empty
    // shortcut, as is an entry without a key, so both lists need the same length: File has 11 of
    // each.
    void theMenusHoldTheirEntriesWithShortcuts_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::newRow("File") << u"File"_s
                              << QStringList{u"New"_s, u"-"_s, u"Open Images\u2026"_s,
                                             u"Open Images in New Roll\u2026"_s, u"-"_s, u"Import\u2026"_s,
                                             u"Export\u2026"_s, u"-"_s, u"Settings\u2026"_s, u"-"_s,
                                             u"Quit Rollkeep"_s}
                              << QStringList{u""_s, u""_s, u"Ctrl+O"_s, u"Ctrl+Shift+O"_s, u""_s, u""_s, u""_s,
                                             u""_s, u"Ctrl+,"_s, u""_s, u"Ctrl+Q"_s};
        // A submenu of File, which the test reaches through its entry. Library and Inspectors
        // below are submenus of View in the same way.
        QTest::newRow("New") << u"New"_s
                             << QStringList{u"Film Roll"_s, u"Camera\u2026"_s, u"Lens\u2026"_s,
                                            u"Film Stock\u2026"_s}
                             << QStringList{u"Ctrl+N"_s, u"Ctrl+Shift+N"_s, u"Ctrl+Alt+N"_s,
                                            u"Ctrl+Alt+Shift+N"_s};
        QTest::newRow("Edit") << u"Edit"_s
                              << QStringList{u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Select All"_s, u"-"_s,
                                             u"Copy Scan Filename"_s}
                              << QStringList{u"Ctrl+X"_s, u"Ctrl+C"_s, u"Ctrl+V"_s, u"Ctrl+A"_s, u""_s,
                                             u"Ctrl+Shift+C"_s};
        QTest::newRow("View") << u"View"_s
                              << QStringList{u"Show Inspector"_s, u"-"_s, u"Library"_s, u"Inspectors"_s}
                              << QStringList{u"Ctrl+Alt+I"_s, u""_s, u""_s, u""_s};
        QTest::newRow("Library") << u"Library"_s
                                 << QStringList{u"Film Rolls"_s, u"Cameras"_s, u"Lenses"_s, u"Film Stocks"_s}
                                 << QStringList{u"Ctrl+1"_s, u"Ctrl+2"_s, u"Ctrl+3"_s, u"Ctrl+4"_s};
        QTest::newRow("Inspectors") << u"Inspectors"_s
                                    << QStringList{u"Film Roll"_s, u"Photo"_s, u"Metadata"_s}
                                    << QStringList{u"Ctrl+Alt+1"_s, u"Ctrl+Alt+2"_s, u"Ctrl+Alt+3"_s};
        QTest::newRow("Film Roll") << u"Film Roll"_s
                                   << QStringList{u"Add Roll"_s, u"-"_s, u"Refresh Folder"_s,
                                                  u"Show in Folder"_s, u"-"_s, u"Write Metadata"_s,
                                                  u"Stop Writing"_s}
                                   << QStringList{u"Ctrl+T"_s, u""_s, u"Ctrl+Shift+R"_s, u""_s, u""_s,
                                                  u"Ctrl+E"_s, u""_s};
        QTest::newRow("Window") << u"Window"_s
                                << QStringList{u"Minimize"_s, u"-"_s, u"Show Previous Film Roll Tab"_s,
                                               u"Show Next Film Roll Tab"_s, u"-"_s, u"Rollkeep"_s}
                                << QStringList{u"Ctrl+M"_s, u""_s, u"Ctrl+Shift+Tab"_s, u"Ctrl+Tab"_s, u""_s,
                                               u"Ctrl+0"_s};
        QTest::newRow("Help") << u"Help"_s
                              << QStringList{u"Rollkeep Help"_s, u"-"_s, u"Rollkeep Project"_s, u"Follow Us"_s,
                                             u"-"_s, u"Check for Updates\u2026"_s, u"About Rollkeep"_s}
                              << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s};
    }

    // Compares texts and shortcuts as whole lists, so an added, missing or moved entry fails as
    // well as a changed key.
    void theMenusHoldTheirEntriesWithShortcuts()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, shortcuts);
        QMenu* shown = m_menus->menu(menu);
        // Only File and View are searched for submenus. A row for a submenu of another menu needs
        // that menu added to the list below.
        if (!shown) {
            // A submenu: found through its entry.
            for (const QString& top : {u"File"_s, u"View"_s}) {
                if (QAction* action = entry(m_menus->menu(top), menu))
                    shown = action->menu();
            }
        }
        QVERIFY(shown);
        QCOMPARE(entries(shown), texts);
        // toString gives the portable form by default, so the expected keys read "Ctrl+Shift+O"
        // whatever the language. An action without a shortcut gives an empty string, not a gap.
        QStringList keys;
        for (QAction* action : shown->actions())
            keys.append(action->shortcut().toString());
        QCOMPARE(keys, shortcuts);
        // The menu bar does not depend on the row, so its order is checked again with each one.
        const QStringList topLevel = {u"File"_s, u"Edit"_s, u"View"_s, u"Film Roll"_s, u"Window"_s, u"Help"_s};
        QStringList bar;
        for (QAction* action : m_app->mainWindow()->menuBar()->actions())
            bar.append(action->text().remove(u'&'));
        QCOMPARE(bar, topLevel);
    }

    // The rows spell out the rule: Refresh Folder and Show in Folder need a folder roll, and Write
    // Metadata needs at least one photo. A running write turns off refreshing and writing but
    // leaves Show in Folder enabled.
    void filmRollEntriesFollowTheSelectedRoll_data()
    {
        QTest::addColumn<RollKind>("kind");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("write");
        QTest::newRow("no roll selected") << RollKind::none << false << false << false;
        QTest::newRow("empty collection") << RollKind::emptyCollection << false << false << false;
        QTest::newRow("collection with a photo") << RollKind::collection << false << false << true;
        QTest::newRow("empty folder roll") << RollKind::emptyFolder << true << true << false;
        QTest::newRow("folder roll with a photo") << RollKind::folder << true << true << true;
        QTest::newRow("folder roll being written") << RollKind::writingFolder << false << true << false;
    }

    void filmRollEntriesFollowTheSelectedRoll()
    {
        QFETCH(RollKind, kind);
        QFETCH(bool, refresh);
        QFETCH(bool, show);
        QFETCH(bool, write);
        ActivityManager& activity = m_app->activityManager();
        // Stays empty for RollKind::none, and selecting an empty ID stands for no selection.
        std::optional<qint64> rollID;
        if (kind != RollKind::none) {
            const bool folder = kind == RollKind::emptyFolder || kind == RollKind::folder
                || kind == RollKind::writingFolder;
            const FilmRoll roll = folder ? storeFolderRoll(u"Roll Folder"_s) : storeRoll(u"Roll 1"_s);
            // The kinds left here are collection, folder and writingFolder, which are the ones
            // whose roll holds a photo.
            if (kind != RollKind::emptyCollection && kind != RollKind::emptyFolder)
                storePhoto(roll, u"one.jpg"_s);
            rollID = roll.id;
        }
        activity.selectRollID(rollID);
        // The roll is only put in the writing set and no write is started, so the state lasts
        // until the test clears it.
        if (kind == RollKind::writingFolder)
            activity.setMetadataWriting({*rollID});

        FilmRollCommands* commands = m_menus->filmRollCommands();
        // Add Roll does not depend on the selection, so every row expects it enabled, without
        // waiting.
        QCOMPARE(commands->addRollAction()->isEnabled(), true);
        // Read on the database queue: settled once its answer is in.
        QTRY_COMPARE_WITH_TIMEOUT(commands->refreshFolderAction()->isEnabled(), refresh, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(commands->showInFolderAction()->isEnabled(), show, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(commands->writeMetadataAction()->isEnabled(), write, 5000);

        // Leaving the writing set enables the entries again at once.
        if (kind == RollKind::writingFolder) {
            activity.setMetadataWriting({});
            // Checked without a return to the event loop. If the entries had to read the roll
            // again on the queue after a write, these two checks would fail.
            QVERIFY(commands->refreshFolderAction()->isEnabled());
            QVERIFY(commands->writeMetadataAction()->isEnabled());
        }
    }

    // The roll is selected while still empty and the selection does not change afterwards, so the
    // entry can only become enabled by following the catalogue.
    void writeMetadataFollowsPhotosAddedToTheSelectedRoll()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        m_app->activityManager().selectRollID(roll.id);
        QAction* write = m_menus->filmRollCommands()->writeMetadataAction();
        QVERIFY(!write->isEnabled());
        storePhoto(roll, u"one.jpg"_s);
        QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), 5000);
    }

    // Ctrl+T comes from the Film Roll menu and Ctrl+N from the New submenu. Both must add a
    // collection and select it.
    void addRollShortcutAddsAndSelectsEmptyRolls()
    {
        ActivityManager& activity = m_app->activityManager();
        QSignalSpy selected(&activity, &ActivityManager::selectedRollIDChanged);
        QTest::keyClick(m_app->mainWindow(), Qt::Key_T, Qt::ControlModifier);
        // wait counts only signals that arrive after it is called. The test thus relies on the
        // selection changing later, once the roll is stored, and not during the key press.
        QVERIFY(selected.wait(5000));
        const std::optional<qint64> first = activity.selectedRollID();
        QTest::keyClick(m_app->mainWindow(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(selected.wait(5000));
        const std::optional<qint64> second = activity.selectedRollID();
        // The first two operands make sure both IDs hold a value, since an empty ID would also
        // differ from a set one.
        QVERIFY(first && second && first != second);
        const QList<FilmRoll> rolls = m_app->rollManager().dbQueue().read(
            [](Database& database) { return FilmRoll::fetchAll(database); });
        QCOMPARE(rolls.size(), 2);
        // The two rolls were added without a name being typed, so the application has to name them
        // apart.
        QVERIFY(rolls.at(0).name != rolls.at(1).name);
        QVERIFY(!rolls.at(0).isDirectory() && !rolls.at(1).isDirectory());
    }

    // Steps through three rolls from a list view, from each control that takes Tab focus, and from
    // the settings window with the main window closed.
    void rollTabsStepAndWrapFromAnywhere()
    {
        const FilmRoll first = storeRoll(u"Roll 1"_s);
        storeRoll(u"Roll 2"_s);
        const FilmRoll last = storeRoll(u"Roll 3"_s);
        ActivityManager& activity = m_app->activityManager();
        // Starting at the last roll makes the first Ctrl+Tab prove the wrap: from Roll 3 on to
        // Roll 1. The step back then wraps the other way, from Roll 1 to Roll 3.
        activity.selectRollID(last.id);
        MainWindow* window = m_app->mainWindow();

        // From a text field, which takes plain Tab for itself.
        // From the sidebar's list, where arrows and Tab move within the list.
        QAbstractItemView* field = nullptr;
        // Takes the first view that is visible and enabled in the order findChildren gives. The
        // later ones are passed over because field is already set.
        for (QAbstractItemView* candidate : window->findChildren<QAbstractItemView*>()) {
            if (candidate->isVisible() && candidate->isEnabled() && !field)
                field = candidate;
        }
        QVERIFY(field);
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 5000);
        QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activity.selectedRollID(), first.id, 5000);
        // Ctrl+Shift+Tab arrives as Backtab.
        QTest::keyClick(field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activity.selectedRollID(), last.id, 5000);
        // The same chord with the key reported as Tab instead of Backtab. It must step as well,
        // here from Roll 3 to another roll.
        QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(activity.selectedRollID() != last.id, 5000);

        // From every control of the window that takes the keyboard: none may
        // keep Ctrl+Tab for itself.
        QList<QPointer<QWidget>> controls;
        // Collected before any key is pressed. Each step selects another roll, which can replace
        // widgets, so the list holds QPointers that turn null when their widget is destroyed.
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // Tests the TabFocus bit alone, so StrongFocus and WheelFocus, which contain it, count
            // too.
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
                controls.append(widget);
        }
        // Keeps the loop below from passing on a window that shows hardly any controls.
        QVERIFY(controls.size() > 3);
        for (const QPointer<QWidget>& control : controls) {
            // An earlier step may have destroyed, hidden or disabled this control, and then there
            // is nothing left to press a key in.
            if (!control || !control->isVisible() || !control->isEnabled())
                continue;
            control->setFocus(Qt::TabFocusReason);
            // Asked for anew because a control with a focus proxy passes the focus on, and the
            // keys must go to the widget that really has it.
            const QPointer<QWidget> focused = QApplication::focusWidget();
            QVERIFY(focused);
            // Put together before the key press, since the widget may be gone by the time a
            // failure has to name it.
            const QByteArray name = QByteArray(focused->metaObject()->className()) + ' '
                + focused->objectName().toUtf8();
            for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                                          Qt::ControlModifier | Qt::ShiftModifier}) {
                // Only a change is asked for, not a certain roll. With three rolls a step in
                // either direction lands on a different one, wherever the previous control left
                // the selection.
                const std::optional<qint64> before = activity.selectedRollID();
                QTest::keyClick(focused, modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
                QTRY_VERIFY2_WITH_TIMEOUT(activity.selectedRollID() != before, name.constData(), 5000);
                // A control the new selection replaced is done.
                if (!focused || QApplication::focusWidget() != focused)
                    break;
            }
        }

        // Without the main window: from the settings window.
        window->close();
        // Back to the last roll, so that the step from the settings window has a known result: it
        // wraps to the first.
        activity.selectRollID(last.id);
        m_app->showSettings();
        // Keys sent before the settings window is active might not reach its shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(m_app->settingsWindow()));
        QTest::keyClick(m_app->settingsWindow(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activity.selectedRollID(), first.id, 5000);
    }

    // Collections come first in the order the commands step through, then
    // folder rolls by their folder: the commands cross between the two both
    // ways, and the window shows the roll they reach.
    void rollTabsCrossBetweenCollectionsAndFolderRolls()
    {
        // Stored in a mixed order on purpose. The expected order is Roll 1, Roll 2, A Scans, B
        // Scans, so stepping in the order of storage would fail.
        const FilmRoll laterFolder = storeFolderRoll(u"B Scans"_s);
        const FilmRoll firstCollection = storeRoll(u"Roll 1"_s);
        const FilmRoll firstFolder = storeFolderRoll(u"A Scans"_s);
        const FilmRoll lastCollection = storeRoll(u"Roll 2"_s);
        // Two photos in A Scans and one in Roll 2 give the two rolls different status texts, so a
        // bar left over from the other roll is noticed.
        storePhoto(firstFolder, u"one.jpg"_s);
        storePhoto(firstFolder, u"two.jpg"_s);
        storePhoto(lastCollection, u"three.jpg"_s);
        ActivityManager& activity = m_app->activityManager();
        activity.selectRollID(lastCollection.id);
        // The roll view makes a new status bar for each roll it shows.
        const auto bar = [this] { return m_app->mainWindow()->contentView()->rollView()->statusBar(); };
        // Asks for the bar on each call instead of keeping a pointer, and gives an empty ID while
        // there is none, so the waits below can go on trying while the view changes rolls.
        const auto shownRoll = [&] { return bar() ? bar()->roll() : std::nullopt; };
        const auto shownText = [&] { return bar() ? bar()->text() : QString(); };
        QTRY_COMPARE_WITH_TIMEOUT(shownRoll(), lastCollection.id, 5000);
        MainWindow* window = m_app->mainWindow();

        // From Roll 2, the last collection, forward to A Scans, the first folder roll.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activity.selectedRollID(), firstFolder.id, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(shownRoll(), firstFolder.id, 5000);
        // The 2 matches the photos stored in A Scans and the 4 the rolls stored above. After the
        // step back to Roll 2 the middle number is 1.
        QTRY_COMPARE_WITH_TIMEOUT(shownText(), StatusBar::text(0, 2, 4), 5000);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activity.selectedRollID(), lastCollection.id, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(shownText(), StatusBar::text(0, 1, 4), 5000);
        // From the first collection back past the start: the last folder roll.
        activity.selectRollID(firstCollection.id);
        QTRY_COMPARE_WITH_TIMEOUT(shownRoll(), firstCollection.id, 5000);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activity.selectedRollID(), laterFolder.id, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(shownRoll(), laterFolder.id, 5000);
    }

    // Every shortcut of the menus reaches its entry from the main window: none
    // is taken twice or kept by a control of the window, a text field or a
    // date and time field included (a date field took Ctrl+E as "end of
    // line"). The keys that edit text stay a field's own.
    void everyShortcutTriggersItsEntry_data()
    {
        // Names the control that has the focus while the keys are pressed. shownTarget turns each
        // name into a widget.
        QTest::addColumn<QString>("from");
        QTest::newRow("photo table") << "table";
        QTest::newRow("roll's capture date") << "capture date";
        QTest::newRow("roll's aperture") << "aperture";
    }

    // Runs through the menus' shortcuts in one window and brings back the same starting state
    // before each, so that one entry's effect does not decide whether the next one works.
    void everyShortcutTriggersItsEntry()
    {
        QFETCH(QString, from);
        const RKCamera nikon = queue().write([](Database& database) {
            RKCamera stored = camera(u"Nikon"_s, u"F3"_s);
            stored.insert(database);
            // Read within the same write as the insert, before another insert on this connection
            // can change the last row ID.
            stored.id = database.lastInsertRowId();
            return stored;
        });
        const QString folder = m_data->filePath(u"Shortcuts"_s);
        QVERIFY(QDir().mkpath(folder));
        FilmRoll made = FilmRoll::forDirectory(folder, FileSource::filmScanner);
        made.cameraID = nikon.id;
        made.captureDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        const FilmRoll roll = storeRoll(made);
        // Without a photo Write Metadata would stay disabled, and the wait for an enabled entry
        // below would run out.
        storePhoto(roll, u"one.jpg"_s);
        MainWindow* window = m_app->mainWindow();
        UserDefaults& defaults = m_app->defaults();
        ActivityManager& activity = m_app->activityManager();

        QList<QAction*> actions;
        // A std::function and not a plain auto lambda, because it calls itself for submenus.
        const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    collect(action->menu());
                // Quitting and minimizing would end the test's window; Copy
                // Scan Filename's key has a test of its own.
                else if (!action->shortcut().isEmpty() && action->menuRole() != QAction::QuitRole
                         && action != m_menus->minimizeAction()
                         && action != m_menus->editCommands()->copyScanFilenameAction())
                    actions.append(action);
            }
        };
        for (QAction* top : window->menuBar()->actions())
            collect(top->menu());
        // By the lists in the first test 25 entries qualify: 7 from File with its New submenu, 4
        // from Edit, 8 from View with its submenus, 3 from Film Roll and 3 from Window. The bound
        // catches a collection that missed a menu.
        QVERIFY(actions.size() >= 24);
        // In a text or date field the keys for cut, copy, paste and select all belong to the
        // field, so those four entries are tested from the table only.
        if (from != u"table") {
            actions.removeIf([](const QAction* action) {
                for (const QKeySequence::StandardKey editing :
                     {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll}) {
                    // A standard key can have several bindings on a platform, so the shortcut is
                    // looked up among all of them.
                    if (QKeySequence::keyBindings(editing).contains(action->shortcut()))
                        return true;
                }
                return false;
            });
        }
        // The control the keys are pressed in: the folder roll's photo table
        // (made anew for each roll) or a control of its inspector, once shown.
        const auto shownTarget = [&]() -> QWidget* {
            if (from == u"table") {
                // The table of the roll shown before may still be there for a moment. Comparing
                // its roll ID keeps the keys from going to a widget about to be replaced.
                PhotoTable* table = window->contentView()->rollView()->table();
                return table && table->rollID() == roll.id ? table : nullptr;
            }
            // Null while another inspector page is shown. The caller treats every null as not
            // ready yet and tries again.
            auto* inspector = qobject_cast<FilmRollInspector*>(window->contentView()->inspector()->inspector());
            if (!inspector || !inspector->currentRoll() || inspector->rollID() != roll.id)
                return nullptr;
            if (from == u"capture date")
                return inspector->datePicker() ? inspector->datePicker()->dateControl() : nullptr;
            auto* field = qobject_cast<ExposureValueField*>(inspector->control(u"ApertureField"_s));
            return field ? field->textField() : nullptr;
        };

        for (QAction* action : actions) {
            // Each from the same state: the folder roll selected, its
            // inspector shown, nothing else open, the control focused. The
            // Edit entries' keys go to the photo table, which keeps the
            // catalogue as it is.
            const QByteArray name = action->text().remove(u'&').toUtf8() + ' '
                + action->shortcut().toString().toUtf8();
            // An earlier entry may have hidden the inspector or turned it to another page, so both
            // settings are put back before each key.
            defaults.setShowInspector(true);
            defaults.setInspectorTabSelection(0);
            QPointer<QWidget> target;
            // qWaitFor runs the function again and again until it returns true, so each step in it
            // has to bear repeating. That is why the roll is selected and the window activated
            // only if they are not already. The long limit leaves time for a metadata write to
            // end.
            const bool focused = QTest::qWaitFor(
                [&] {
                    closeDialogs();
                    if (activity.selectedRollID() != roll.id)
                        activity.selectRollID(roll.id);
                    if (QApplication::activeWindow() != window)
                        window->activateWindow();
                    target = shownTarget();
                    if (!target || !target->isVisible() || !target->isEnabled())
                        return false;
                    // Setting the focus is not enough: it may come only once the window is active,
                    // so the next line reads it back.
                    target->setFocus(Qt::MouseFocusReason);
                    // A write started by Ctrl+E disables it and Refresh
                    // Folder until done.
                    return target->hasFocus() && action->isEnabled();
                },
                60000);
            QVERIFY2(focused, name.constData());
            // Both spies have to exist before the key press, because signals sent earlier are not
            // recorded.
            QSignalSpy triggered(action, &QAction::triggered);
            QSignalSpy selected(&activity, &ActivityManager::selectedRollIDChanged);
            QTest::keySequence(target, action->shortcut());
            // Exactly one: none means that a control kept the key or that two entries claim it,
            // since Qt does not trigger an ambiguous shortcut. The check does not wait, as the key
            // press triggers the action directly.
            QVERIFY2(triggered.size() == 1, name.constData());
            // The roll tabs select another roll once the rolls' order is
            // read, and a roll added is selected once stored: that lands
            // before the next entry selects the folder roll again.
            RollTabCommands* tabs = m_app->rollTabCommands();
            // For these entries the selection changes some time after the trigger. If the loop
            // went on at once, the late change could move the selection away from the folder roll
            // in the middle of the next entry's turn.
            if (action == tabs->previousAction() || action == tabs->nextAction()
                || action == m_menus->newModelCommands()->filmRollAction()
                || action == m_menus->filmRollCommands()->addRollAction())
                QTRY_VERIFY_WITH_TIMEOUT(!selected.isEmpty(), 10000);
        }
        closeDialogs();
        // Ctrl+E started a real write, which must end before the test does.
        QTRY_VERIFY_WITH_TIMEOUT(activity.metadataWriting().isEmpty(), 60000);
    }

    // The Edit entries hand their key to the focused control.
    void selectAllSelectsEveryPhotoOfTheFocusedTable()
    {
        const FilmRoll roll = storeRoll(u"Roll 1"_s);
        storePhoto(roll, u"one.jpg"_s);
        storePhoto(roll, u"two.jpg"_s);
        m_app->activityManager().selectRollID(roll.id);
        PhotoTable* table = m_app->mainWindow()->contentView()->rollView()->table();
        // The rows are loaded after the selection, and selecting all of an empty table would
        // select nothing.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2, 5000);
        table->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(table->hasFocus(), 5000);
        // Starts from no selected rows, so the two found at the end must come from the entry.
        table->clearSelection();
        // Triggered as from the menu, with no key pressed, so the entry itself has to reach the
        // focused table.
        entry(m_menus->menu(u"Edit"_s), u"Select All"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(table->selectionModel()->selectedRows().size(), 2, 5000);
    }

    // The stored library tab is not the entry's position in the menu: Ctrl+1 writes 3, Ctrl+2
    // writes 0 and Ctrl+4 writes 2. The inspector tabs do follow the menu, counted from 0, so
    // Ctrl+Alt+3 writes 2.
    void libraryAndInspectorShortcutsWriteTheirTabs()
    {
        UserDefaults& defaults = m_app->defaults();
        MainWindow* window = m_app->mainWindow();
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(defaults.tabSelection(), 3);
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(defaults.tabSelection(), 0);
        QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(defaults.tabSelection(), 2);
        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(defaults.inspectorTabSelection(), 2);
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(defaults.inspectorTabSelection(), 0);

        // The starting value is read and not assumed, so the toggle is tested from either state.
        const bool shown = defaults.showInspector();
        m_menus->libraryCommands()->inspectorAction()->trigger();
        QCOMPARE(defaults.showInspector(), !shown);
        defaults.setShowInspector(shown);
        // The setting was changed here without the entry, so the check mark has to follow the
        // setting and not just its own clicks.
        QCOMPARE(m_menus->libraryCommands()->inspectorAction()->isChecked(), shown);
    }

    void copyScanFilenameCopiesTheRollInspectorsName()
    {
        const RKCamera nikon = m_app->rollManager().dbQueue().write([](Database& database) {
            RKCamera stored = camera(u"Nikon"_s, u"F3"_s);
            stored.insert(database);
            stored.id = database.lastInsertRowId();
            return stored;
        });
        // This roll has a camera and the plain one has none. That difference alone gives it a scan
        // filename, make and model joined: "Nikon" and "F3" become "NikonF3".
        FilmRoll named = FilmRoll::collection(u"Named"_s, FileSource::filmScanner);
        named.cameraID = nikon.id;
        named = storeRoll(named);
        const FilmRoll plain = storeRoll(u"Plain"_s);
        // Page 0 is the roll's inspector, the page the filename comes from.
        m_app->defaults().setInspectorTabSelection(0);
        ActivityManager& activity = m_app->activityManager();
        EditCommands* edit = m_menus->editCommands();

        // The roll without a name goes first, so the entry is seen both disabled and then enabled
        // by a change of selection.
        activity.selectRollID(plain.id);
        QTRY_VERIFY_WITH_TIMEOUT(!edit->copyScanFilenameAction()->isEnabled(), 5000);
        activity.selectRollID(named.id);
        QTRY_COMPARE_WITH_TIMEOUT(edit->scanFilename(), u"NikonF3"_s, 5000);
        QVERIFY(edit->copyScanFilenameAction()->isEnabled());

        // Old HTML is left on the clipboard to show that copying replaces everything. If it stayed
        // beside the new text, a program that prefers HTML would paste "old". The clipboard takes
        // ownership of the object.
        auto* before = new QMimeData;
        before->setHtml(u"<b>old</b>"_s);
        QGuiApplication::clipboard()->setMimeData(before);
        QTest::keyClick(m_app->mainWindow(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QMimeData* after = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(after->text(), u"NikonF3"_s);
        QVERIFY(!after->hasHtml());

        // Another inspector page publishes no name.
        m_app->defaults().setInspectorTabSelection(1);
        QTRY_VERIFY_WITH_TIMEOUT(!edit->copyScanFilenameAction()->isEnabled(), 5000);
    }

    // Both entries ask for the same file importer and differ only in where the images go.
    void openImagesSetsWhereTheImagesGo()
    {
        ActivityManager& activity = m_app->activityManager();
        FileCommands* file = m_menus->fileCommands();
        // The new-roll entry goes first, so the check after the second entry proves that the flag
        // is cleared again and not merely unset from the start.
        file->openImagesInNewRollAction()->trigger();
        QVERIFY(activity.addImagesToNewRoll());
        QVERIFY(activity.presentFileImporter());
        closeDialogs();
        // Set back by hand, so that the second check on the importer cannot pass on the value left
        // by the first.
        activity.setPresentFileImporter(false);
        file->openImagesAction()->trigger();
        QVERIFY(!activity.addImagesToNewRoll());
        QVERIFY(activity.presentFileImporter());
        closeDialogs();
    }

    // The order of the steps matters, because each comparison relies on the list of addresses
    // opened so far.
    void helpEntriesOpenOnlyWebAddressesFromTheSettings()
    {
        OpenedUrls opened;
        // Both schemes are caught, so no browser or file manager starts, and a file address that
        // got through would show up in the list.
        QDesktopServices::setUrlHandler(u"https"_s, &opened, "openUrl");
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "openUrl");
        HelpCommands* help = m_menus->helpCommands();
        help->helpAction()->trigger();
        help->makerAction()->trigger();
        help->followUsAction()->trigger();
        // With nothing stored yet, the three entries open the built-in addresses in the order they
        // were triggered.
        QCOMPARE(opened.urls, (QList<QUrl>{QUrl(u"https://rollkeep.org/help/"_s), QUrl(u"https://rollkeep.org/"_s),
                                            QUrl(u"https://rollkeep.org/follow/"_s)}));

        // Written while the application runs. The entry must read the setting when it is
        // triggered, not once at the start.
        QSettings().setValue(HelpLinks::helpURLKey, u"https://example.org/manual"_s);
        QSettings().setValue(HelpLinks::makerNameKey, u"Darkroom Works"_s);
        QCOMPARE(HelpLinks::makerName(), u"Darkroom Works"_s);
        help->helpAction()->trigger();
        QCOMPARE(opened.urls.last(), QUrl(u"https://example.org/manual"_s));

        // Four ways to be refused: a local file, a script, text that is no address, and the right
        // scheme without a host.
        const QStringList refused = {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"not an address"_s,
                                     u"https://"_s};
        for (const QString& address : refused)
            QVERIFY2(!HelpLinks::open(QUrl(address)), qPrintable(address));
        QSettings().setValue(HelpLinks::helpURLKey, u"file:///etc/passwd"_s);
        help->helpAction()->trigger();
        // Three built-in addresses and the manual make 4, so neither the refused addresses nor the
        // file address from the settings was opened.
        QCOMPARE(opened.urls.size(), 4);
        // URL handlers belong to the whole process, so they are removed to give later tests the
        // usual handling.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }

    // Goes through the save panel as a user would, then empties the camera table and imports the
    // same file.
    void exportThroughThePanelAndImportBack()
    {
        m_app->rollManager().dbQueue().write([](Database& database) {
            camera(u"Canon"_s, u"AE-1/P"_s).insert(database);
        });
        ModelsBackupTransfer* backup = m_menus->backup();
        // Made before the export starts, so the signal cannot be missed.
        QSignalSpy exported(backup, &ModelsBackupTransfer::exported);
        m_menus->fileCommands()->exportAction()->trigger();
        QFileDialog* panel = backup->panel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->nameFilters(),
                 (QStringList{u"Property List (*.plist)"_s, u"JSON (*.json)"_s}));
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Rollkeep Backup.json"_s);
        // The panel is pointed at a temporary folder, so the typed name needs no path.
        panel->setDirectory(folder.path());
        // Typed by the user, with the extension of the JSON form.
        auto* name = panel->findChild<QLineEdit*>(u"fileNameEdit"_s);
        // The object name is the one Qt's own file dialog gives its name field. A native dialog
        // would have no such child and stop the test here.
        QVERIFY(name);
        // The suggested name carries no extension, so the form is still open until the user types
        // or picks one.
        QCOMPARE(name->text(), u"Rollkeep Backup"_s);
        // Typing replaces selected text. Without this the new name would be added to the suggested
        // one.
        name->selectAll();
        QTest::keyClicks(name, u"Rollkeep Backup.json"_s);
        // The typed extension must stay as it is, with none added behind it as in "Rollkeep
        // Backup.json.plist".
        QCOMPARE(panel->selectedFiles(), QStringList{path});
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(exported.size(), 1, 5000);
        QVERIFY(QFile::exists(path));
        // Reads the file as JSON although the test never picked the JSON filter: the typed
        // extension decides the form.
        QVERIFY(sameBackup(CustomsManager::fromFile(path, BackupContentType::json), backup->exportData()->data));
        QVERIFY(QFile(path).open(QIODevice::ReadOnly));

        // Wiped, then imported back.
        m_app->rollManager().dbQueue().write([](Database& database) { database.execute(u"DELETE FROM camera"_s); });
        QSignalSpy imported(backup, &ModelsBackupTransfer::imported);
        backup->importBackup(path);
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 1, 30000);
        // Reads the catalogue itself, so this shows that the records were stored and not just that
        // the import reported an end.
        QVERIFY(sameBackup(CustomsManager::read(m_app->rollManager().dbQueue()), backup->exportData()->data));
    }

    void failedExportsAndImportsAreShownAndChangeNothing()
    {
        ModelsBackupTransfer* backup = m_menus->backup();
        QTemporaryDir folder;
        CustomsManager models;
        models.cameras = {camera(u"A"_s, u"B"_s)};
        const CustomsManager::Box box{models};
        // The folder "missing" does not exist, so the file cannot be created. The failure comes
        // back as the returned text and is shown in an alert as well.
        const std::optional<QString> exportFailure =
            backup->writeBackup(box, folder.filePath(u"missing/Rollkeep Backup.plist"_s), BackupContentType::propertyList);
        QVERIFY(exportFailure);
        QVERIFY(backup->alert());
        QCOMPARE(backup->alert()->text(), u"The models could not be exported."_s);

        // Taken once, before both imports, and compared after each of them.
        const CustomsManager before = CustomsManager::read(m_app->rollManager().dbQueue());
        // The catalogue refuses the camera, after the film stock before it
        // was saved.
        m_app->rollManager().dbQueue().write([](Database& database) {
            // The trigger refuses only the model "M6" and raises an error in the middle of the
            // import. The film stock saved by then must vanish with the rest, which shows that the
            // import is one transaction.
            database.execute(u"CREATE TRIGGER refuseCamera BEFORE INSERT ON camera WHEN new.model = 'M6' "
                             "BEGIN SELECT RAISE(ABORT, 'camera refused'); END"_s);
        });
        QFile bad(folder.filePath(u"bad.json"_s));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(R"({"cameras": [{"id": 7, "make": "Leica", "model": "M6"}], "lenses": [],
                      "filmStocks": [{"manufacturer": "Kodak", "name": "Gold", "speed": 200,
                                      "colorBalance": "daylight", "isReversal": false, "filmProcessID": 2}],
                      "cameraLenses": []})");
        bad.close();
        // Made only after the failed export, so it counts failures of the two imports alone.
        QSignalSpy failed(backup, &ModelsBackupTransfer::failed);
        backup->importBackup(bad.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QCOMPARE(backup->alert()->text(), u"The models could not be imported."_s);
        // takeFirst also empties the spy, so that waiting for a size of 1 after the second import
        // cannot pass on the first failure.
        QVERIFY(failed.takeFirst().first().toString().contains(u"camera refused"_s));
        QVERIFY(sameBackup(CustomsManager::read(m_app->rollManager().dbQueue()), before));

        // A file with the right extension but no backup inside. It fails without any help from the
        // trigger, and the message has to name the file.
        QFile notBackup(folder.filePath(u"notes.plist"_s));
        QVERIFY(notBackup.open(QIODevice::WriteOnly));
        notBackup.write("shopping list");
        notBackup.close();
        backup->importBackup(notBackup.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QVERIFY(failed.takeFirst().first().toString().contains(u"notes.plist"_s));
        QVERIFY(sameBackup(CustomsManager::read(m_app->rollManager().dbQueue()), before));
    }

    // An unplugged drive: the refresh says the folder is not there, naming
    // it whole; a folder that is there but cannot be listed (here a file has
    // taken its name) is said so too, not passed over. The photos stay.
    void refreshOfAFolderItCannotListSaysSoAndKeepsThePhotos_data()
    {
        // The first folder name contains a dot because the message must give it whole. Code that
        // took ".2019" for a file extension would say "Summer".
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("fileInItsPlace");
        QTest::addColumn<MetadataWriteError::Kind>("kind");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("title");
        QTest::addRow("not there") << u"Summer.2019"_s << false << MetadataWriteError::Kind::folderMissing
                                   << u"is not there."_s << u"Folder Not Found"_s;
        QTest::addRow("not readable") << u"Winter"_s << true << MetadataWriteError::Kind::folderUnreadable
                                      << u"could not be read."_s << u"Folder Not Readable"_s;
    }

    // The roll and its photo stay in the catalogue while the folder on disk is taken away, and the
    // refresh has to report that without deleting anything.
    void refreshOfAFolderItCannotListSaysSoAndKeepsThePhotos()
    {
        QFETCH(QString, folder);
        QFETCH(bool, fileInItsPlace);
        QFETCH(MetadataWriteError::Kind, kind);
        QFETCH(QString, says);
        QFETCH(QString, title);
        const FilmRoll roll = storeFolderRoll(folder);
        storePhoto(roll, u"one.jpg"_s);
        QVERIFY(QDir(*roll.directoryURL).removeRecursively());
        // A file under the folder's name makes the path exist without being a folder that can be
        // listed, which must be told apart from a missing one.
        if (fileInItsPlace) {
            QFile stand(*roll.directoryURL);
            QVERIFY(stand.open(QIODevice::WriteOnly));
        }
        ActivityManager& activity = m_app->activityManager();
        activity.selectRollID(roll.id);
        QAction* refresh = m_menus->filmRollCommands()->refreshFolderAction();
        // Refresh Folder is offered for a folder roll even when its folder is gone, and the
        // problem is reported only when it is triggered.
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 5000);

        refresh->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 10000);
        QCOMPARE(activity.latestError()->kind(), kind);
        // The message starts with the full path in curly quotes, as in: The folder “…/Winter”
        // could not be read.
        QVERIFY2(activity.latestError()->description().startsWith(
                     u"The folder \u201C"_s + *roll.directoryURL + u"\u201D "_s + says),
                 qPrintable(activity.latestError()->description()));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->mainWindow()->contentView()->errorAlert(), 5000);
        QCOMPARE(m_app->mainWindow()->contentView()->errorAlert()->windowTitle(), title);
        // Counted in the catalogue and not in the table on screen, so a photo removed from storage
        // is noticed.
        const qint64 photos = queue().read([&](Database& database) {
            return database.scalar(u"SELECT COUNT(*) FROM filmPhoto WHERE filmRollId = ?"_s, {*roll.id}).toLongLong();
        });
        QCOMPARE(photos, 1);
        activity.setShowError(false);
    }

    // A roll whose watched folder is away (moved, its drive unplugged):
    // Write Metadata says the folder is not there and what to do, without
    // advising a refresh, and writes nothing; the photos stay.
    void writingARollWhoseFolderIsAwaySaysTheFolderIsNotThere()
    {
        const QString folder = m_data->filePath(u"Archive"_s);
        FilmRoll roll;
        selectFolderRollOfOneScan(folder, roll);
        // A failed check in the helper returns only from the helper. Without this test the steps
        // below would go on with a roll that was never set up.
        if (QTest::currentTestFailed())
            return;
        ActivityManager& activity = m_app->activityManager();
        // Moved out of its parent (a folder renamed within it is followed).
        QVERIFY(QDir().mkpath(m_data->filePath(u"Elsewhere"_s)));
        QVERIFY(QDir().rename(folder, m_data->filePath(u"Elsewhere/Moved"_s)));
        // The key is pressed only once the folder watch has noticed the move, so the refusal rests
        // on the roll being known as away.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->rollManager().awayRolls().contains(*roll.id), 10000);

        QTest::keySequence(m_app->mainWindow(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 10000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::folderMissing);
        const QString said = activity.latestError()->description();
        QVERIFY2(said.startsWith(u"The folder \u201C"_s + folder + u"\u201D is not there."_s), qPrintable(said));
        // A refresh could not find a folder that has moved off, so the message must advise
        // connecting the drive and leave the refresh out.
        QVERIFY2(said.contains(u"Connect the drive"_s) && !said.contains(u"Refresh"_s), qPrintable(said));
        QVERIFY(!activity.isWriting(roll.id));
        const qint64 photos = queue().read([&](Database& database) {
            return database.scalar(u"SELECT COUNT(*) FROM filmPhoto WHERE filmRollId = ?"_s, {*roll.id}).toLongLong();
        });
        QCOMPARE(photos, 1);
        activity.setShowError(false);
    }

    // Another program holds the catalogue's write lock while a scan is
    // copied into the selected roll: Write Metadata says which scan the
    // catalogue could not take yet and so is left out, and once the lock
    // is let go the scan joins and the roll is written.
    void writingARollWithAScanTheCatalogueCouldNotTakeYetNamesIt()
    {
        const QString folder = m_data->filePath(u"Locked Out"_s);
        FilmRoll roll;
        selectFolderRollOfOneScan(folder, roll);
        if (QTest::currentTestFailed())
            return;
        ActivityManager& activity = m_app->activityManager();
        QImage scan(64, 48, QImage::Format_RGB888);
        scan.fill(Qt::darkGray);

        // A connection of its own, because the lock has to be held by someone other than the
        // application's queue.
        auto other = std::make_unique<Database>(queue().path(), false);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without any change being written. A
        // plain BEGIN would wait for the first statement that needs it.
        other->execute(u"BEGIN IMMEDIATE"_s);
        // Saved only while the lock is held, so the watch finds the scan but cannot store it.
        QVERIFY(scan.save(folder + u"/frame_02.jpg"_s, "JPEG"));
        // Waits until the roll is known to lag behind. A key pressed earlier could start a write
        // that knows nothing of the new scan.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->rollManager().mayLagBehind(roll.id), 20000);
        QTest::keySequence(m_app->mainWindow(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 20000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::scansNotStored);
        const QString said = activity.latestError()->description();
        QVERIFY2(said.startsWith(u"The scan \u201Cframe_02.jpg\u201D in the folder \u201C"_s + folder), qPrintable(said));
        // Ends the transaction, and the connection is closed right after, so the application can
        // store the scan.
        other->execute(u"COMMIT"_s);
        other.reset();
        // Cleared here so that the last check of the test sees only an error raised after the lock
        // was let go.
        activity.setShowError(false);

        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 30000);
        // The first scan and frame_02.jpg make 2. The expected value is a qint64 because the
        // comparison needs both sides to have the same type.
        QTRY_COMPARE_WITH_TIMEOUT(queue().read([&](Database& database) {
            return database.scalar(u"SELECT COUNT(*) FROM filmPhoto WHERE filmRollId = ?"_s, {*roll.id}).toLongLong();
        }), qint64(2), 20000);
        QVERIFY(!activity.showError());
    }

    // A scan named in Latin-1 ("café" with the byte E9) cannot be opened:
    // a folder made into a roll, or refreshed, names it in the alert and
    // says to rename it; the other scans are in the roll.
    // Photos an earlier version listed from a roll folder's subfolders leave
    // the roll when its folder is next read whole (at the start, or when the
    // watch lost changes), and the alert names them.
    void photosOfSubfolderScansThatLeaveTheirRollAreNamed()
    {
        // The two scans share a file name, one in the roll's folder and one in its subfolder
        // "web", so only the path tells them apart.
        const QString folder = m_data->filePath(u"Nested Scans"_s);
        QVERIFY(QDir().mkpath(folder + u"/web"_s));
        QImage scan(64, 48, QImage::Format_RGB888);
        scan.fill(Qt::darkGray);
        QVERIFY(scan.save(folder + u"/frame_01.jpg"_s, "JPEG"));
        QVERIFY(scan.save(folder + u"/web/frame_01.jpg"_s, "JPEG"));
        QFuture<FilmRoll> added = m_app->rollManager().addRoll(folder, FileSource::filmScanner);
        QTRY_VERIFY_WITH_TIMEOUT(added.isFinished(), 10000);
        const FilmRoll roll = added.result();
        // The subfolder's photo is inserted directly once the folder has been added, which gives
        // the roll a row that reading its folder must drop again.
        queue().write([&](Database& database) {
            FilmPhoto::fromFilePath(folder + u"/web/frame_01.jpg"_s, roll.id).insert(database);
        });
        // Read whole by the watch's catch-up, or else once changes are lost.
        FileSystemStream::injectQueueOverflowForTesting();

        ActivityManager& activity = m_app->activityManager();
        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 10000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::subfolderScansLeft);
        const QString said = activity.latestError()->description();
        // The path is given from the roll's folder on, so the message cannot be taken to mean the
        // frame_01.jpg that stays.
        QVERIFY2(said.contains(u"\u201Cweb/frame_01.jpg\u201D"_s), qPrintable(said));
        const qint64 photos = queue().read([&](Database& database) {
            return database.scalar(u"SELECT COUNT(*) FROM filmPhoto WHERE filmRollId = ?"_s, {*roll.id}).toLongLong();
        });
        // Two rows were there, and the one for the scan in the folder itself is left.
        QCOMPARE(photos, 1);
    }

    void aScanWhoseNameIsNotUtf8IsNamedWhenItsFolderIsAddedOrRefreshed_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addRow("added") << false;
        QTest::addRow("refreshed") << true;
    }

    void aScanWhoseNameIsNotUtf8IsNamedWhenItsFolderIsAddedOrRefreshed()
    {
        QFETCH(bool, refresh);
        // The folder's name has the same letter in valid UTF-8, so the message must show it as it
        // is while it escapes the byte in the file's name.
        const QString folder = m_data->filePath(u"Caf\u00e9 Roll"_s);
        QVERIFY(QDir().mkpath(folder));
        QImage scan(64, 48, QImage::Format_RGB888);
        scan.fill(Qt::darkGray);
        QVERIFY(scan.save(folder + u"/frame_01.jpg"_s, "JPEG"));
        // Made in two steps because Qt encodes file names from QString and could not write the
        // single byte E9. The copy gets a plain name first and is then renamed with the C
        // function.
        QVERIFY(QFile::copy(folder + u"/frame_01.jpg"_s, m_data->filePath(u"copy.jpg"_s)));
        QCOMPARE(::rename(QFile::encodeName(m_data->filePath(u"copy.jpg"_s)).constData(),
                          QByteArray(QFile::encodeName(folder) + "/caf\xe9.jpg").constData()),
                 0);
        ActivityManager& activity = m_app->activityManager();
        std::optional<qint64> rollID;
        if (refresh) {
            // Stored without photos, so the refresh itself has to bring in frame_01.jpg besides
            // naming the scan it leaves out.
            const FilmRoll roll = storeFolderRoll(u"Caf\u00e9 Roll"_s);
            rollID = roll.id;
            activity.selectRollID(roll.id);
            QAction* refreshFolder = m_menus->filmRollCommands()->refreshFolderAction();
            QTRY_VERIFY_WITH_TIMEOUT(refreshFolder->isEnabled(), 5000);
            refreshFolder->trigger();
        } else {
            // What the file importer and a drop on the library do with a folder.
            QFuture<std::optional<FilmRoll>> import =
                m_app->rollManager().fileImport({folder}, std::nullopt, false, FileSource::filmScanner);
            QTRY_VERIFY_WITH_TIMEOUT(import.isFinished(), 10000);
            rollID = import.result()->id;
        }

        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 10000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::scansLeftOut);
        const QString said = activity.latestError()->description();
        // The byte that cannot be decoded is shown as a backslash, x and its two hex digits, so
        // "café.jpg" in Latin-1 reads "caf\xe9.jpg" in the message.
        QVERIFY2(said.startsWith(u"The scan \u201Ccaf\\xe9.jpg\u201D in the folder \u201C"_s + folder
                                 + u"\u201D was left out of the roll: its name is not valid UTF-8"_s),
                 qPrintable(said));
        QVERIFY2(said.contains(u"Rename the file"_s), qPrintable(said));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->mainWindow()->contentView()->errorAlert(), 5000);
        QMessageBox* alert = m_app->mainWindow()->contentView()->errorAlert();
        QCOMPARE(alert->windowTitle(), u"Scans Left Out"_s);
        // Either part of the message box may hold the file's name, and the test does not fix which
        // one.
        QVERIFY(alert->text().contains(u"caf\\xe9.jpg"_s) || alert->informativeText().contains(u"caf\\xe9.jpg"_s));
        const qint64 photos = queue().read([&](Database& database) {
            return database.scalar(u"SELECT COUNT(*) FROM filmPhoto WHERE filmRollId = ?"_s, {*rollID}).toLongLong();
        });
        // Of the two files in the folder only frame_01.jpg became a photo.
        QCOMPARE(photos, 1);
        activity.setShowError(false);
    }

    // A scan put in place under its name (by a scanner's software) changes
    // no photo; Refresh Folder has its thumbnail made anew.
    void refreshFolderRedrawsAScanReplacedUnderItsName()
    {
        const FilmRoll roll = storeFolderRoll(u"Rescanned"_s);
        const FilmPhoto photo = storePhoto(roll, u"one.jpg"_s);
        m_app->activityManager().selectRollID(roll.id);
        PhotoTable* table = m_app->mainWindow()->contentView()->rollView()->table();
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, 5000);
        const QModelIndex row = table->model()->index(0, 0);
        // Looks in the cache and asks for no thumbnail itself, so an image found there was made
        // for the window.
        const auto thumbnail = [&] {
            return ThumbnailCache::shared().cachedImage(photo.url, photo.id, PhotoThumbnailDelegate::maxSize);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!thumbnail().isNull(), 10000);
        QCOMPARE(thumbnail().size(), QSize(64, 48));

        // Width and height are swapped against the first scan, so the size alone tells the new
        // thumbnail from the old one.
        QImage rescanned(48, 64, QImage::Format_RGB888);
        rescanned.fill(Qt::green);
        // Written under another name first, so that no half-written image ever stands under the
        // scan's own name. The format is passed to save because ".new" does not tell it.
        const QString written = photo.url + u".new"_s;
        QVERIFY(rescanned.save(written, "JPEG"));
        // QFile::rename does not overwrite an existing file, so the old scan has to be removed
        // first.
        QVERIFY(QFile::remove(photo.url) && QFile::rename(written, photo.url));
        QTRY_VERIFY_WITH_TIMEOUT(m_menus->filmRollCommands()->refreshFolderAction()->isEnabled(), 5000);
        m_menus->filmRollCommands()->refreshFolderAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(thumbnail().size(), QSize(48, 64), 10000);
        QCOMPARE(table->model()->index(0, 0).data(PhotoTableModel::photoIDRole), row.data(PhotoTableModel::photoIDRole));
    }

    // Refresh Folder and Show in Folder read the roll on the database queue:
    // triggered while the queue is busy (an import, a watcher's writes),
    // they return at once and act when the queue has answered.
    void filmRollActionsDoNotWaitForABusyCatalogue()
    {
        const FilmRoll roll = storeFolderRoll(u"Gone"_s);
        storePhoto(roll, u"one.jpg"_s);
        // With the folder gone, the refresh has a visible result, an error, that shows when it has
        // acted.
        QVERIFY(QDir(*roll.directoryURL).removeRecursively());
        ActivityManager& activity = m_app->activityManager();
        activity.selectRollID(roll.id);
        FilmRollCommands* commands = m_menus->filmRollCommands();
        QTRY_VERIFY_WITH_TIMEOUT(commands->refreshFolderAction()->isEnabled(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(commands->showInFolderAction()->isEnabled(), 5000);
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "openUrl");

        // Made busy only now, because the enabled states awaited above are themselves read on the
        // queue.
        BusyQueue busy(queue());
        commands->refreshFolderAction()->trigger();
        commands->showInFolderAction()->trigger();
        // Reached only after both triggers have returned. If either waited for the queue, it would
        // be waiting for a release that comes after it.
        QVERIFY(busy.release());

        QTRY_VERIFY_WITH_TIMEOUT(activity.showError(), 10000);
        QCOMPARE(activity.latestError()->kind(), MetadataWriteError::Kind::folderMissing);
        // The error has to name the folder of this roll, which is known only once the queue has
        // answered.
        QVERIFY(activity.latestError()->description().contains(*roll.directoryURL));
        // The folder is revealed in the folder that holds it.
        QTRY_COMPARE_WITH_TIMEOUT(opened.urls, QList<QUrl>{QUrl::fromLocalFile(m_data->path())}, 5000);
        activity.setShowError(false);
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }

    // A backup file named with markup is named as it is in the alert.
    void aFailedImportNamesItsFileAsItIs()
    {
        QTemporaryDir folder;
        // The name holds both an image tag and an unclosed bold tag. Shown as rich text, the tags
        // would disappear from the message.
        QFile notBackup(folder.filePath(u"<img src=logo.png> <b>BOLD.plist"_s));
        QVERIFY(notBackup.open(QIODevice::WriteOnly));
        notBackup.write("shopping list");
        notBackup.close();
        ModelsBackupTransfer* backup = m_menus->backup();
        QSignalSpy failed(backup, &ModelsBackupTransfer::failed);
        backup->importBackup(notBackup.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QMessageBox* alert = backup->alert();
        QVERIFY(alert);
        // With the automatic format Qt would guess from the text whether it is rich, and a name
        // like this one could tip the guess.
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QVERIFY(alert->informativeText().contains(u"<img src=logo.png> <b>BOLD.plist"_s));
        // The informative text sits in a label of its own, found by the name Qt gives it, so its
        // format is checked apart from that of the box.
        auto* informative = alert->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        alert->close();
    }

    // Two empty sets would also compare equal, so the second check makes sure there are cameras in
    // them.
    void theOnboardingGetsTheDefaultModels()
    {
        QVERIFY(sameBackup(m_app->importer(), CustomsManager::defaultModels()));
        QVERIFY(!m_app->importer().cameras.isEmpty());
    }

private:
    // Rejects each visible top-level dialog, as Cancel would, so a file panel or alert opened by
    // one step does not keep the focus in the next. Windows that are not a QDialog stay open.
    void closeDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
    }

    // Both forms return the roll as stored, whose ID the tests use for selecting it. The other
    // overload takes a roll that already has a camera or a date.
    FilmRoll storeRoll(const QString& name) { return AppTestCatalogue::storeRoll(queue(), name); }
    FilmRoll storeRoll(const FilmRoll& roll) { return AppTestCatalogue::storeRoll(queue(), roll); }

    // Makes the folder on disk as well as the roll, with the name taken relative to the test's
    // data folder. A folder that exists already is kept with its files.
    FilmRoll storeFolderRoll(const QString& name)
    {
        const QString path = m_data->filePath(name);
        QDir().mkpath(path);
        return storeRoll(FilmRoll::forDirectory(path, FileSource::filmScanner));
    }

    // A collection has no folder of its own, so its scans go straight into the test's data folder:
    // "one.jpg" becomes one.jpg in m_data. For a folder roll the file goes into that roll's
    // folder.
    FilmPhoto storePhoto(const FilmRoll& roll, const QString& fileName)
    {
        return AppTestCatalogue::storeScan(queue(), roll, roll.directoryURL.value_or(m_data->path()) + u'/' + fileName);
    }

    // A folder roll of one scan added as the user adds one, selected, once
    // Write Metadata is open to it.
    void selectFolderRollOfOneScan(const QString& folder, FilmRoll& roll)
    {
        // The checks return without a value when they fail, so this function has to be void and
        // hands the roll back through its parameter. Callers must ask currentTestFailed before
        // they use it.
        QVERIFY(QDir().mkpath(folder));
        QImage scan(64, 48, QImage::Format_RGB888);
        scan.fill(Qt::darkGray);
        QVERIFY(scan.save(folder + u"/frame_01.jpg"_s, "JPEG"));
        QFuture<FilmRoll> added = m_app->rollManager().addRoll(folder, FileSource::filmScanner);
        QTRY_VERIFY_WITH_TIMEOUT(added.isFinished(), 10000);
        roll = added.result();
        m_app->activityManager().selectRollID(roll.id);
        // The entry is enabled only when the selected roll has a photo, so this also waits until
        // the scan has been stored.
        QTRY_VERIFY_WITH_TIMEOUT(m_menus->filmRollCommands()->writeMetadataAction()->isEnabled(), 5000);
    }

    // Fetched again by init before each test and not deleted here, so it must not be used before
    // the base class's init has run.
    MenuBar* m_menus = nullptr;
};


// The order of these steps matters: folders and environment come before the application, and the
// tests come after it, since their widgets need a QApplication.
int main(int argc, char* argv[])
{
    // Declared first, so it is also destroyed last, after the tests and the application.
    AppTestFolders folders;
    // No desktop file manager is asked: a reveal opens the folder through
    // QDesktopServices, where the tests catch it.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The environment has to be changed before this line, because Qt's platform code may connect
    // to the session bus as it starts.
    QApplication application(argc, argv);
    MenuTests tests;
    // Returns 0 when all tests pass and the number of failures otherwise, which becomes the exit
    // code.
    return QTest::qExec(&tests, argc, argv);
}

#include "MenuTests.moc"
