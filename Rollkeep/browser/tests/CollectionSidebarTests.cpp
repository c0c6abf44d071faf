/*
 * Tests the sidebar at two levels. Selection values, alert texts and the choice of a neighbour are
 * checked as plain values, without a catalogue or a window. The other tests build a
 * BrowserTestCatalogue, set the stored tab and the selected roll where they matter, and show a
 * sidebar over its context. Deletion runs in steps: a request opens the alert, its Delete button
 * starts the work, and deletionEnded tells that the rows can be counted. Loading and deleting
 * finish in the event loop, so checks on them wait, while a tab switch is checked at once.
 */
#include "BrowserTestCatalogue.h"
#include "BusyQueue.h"
#include "CollectionSidebar.h"
#include "DeleteConfirmation.h"
#include "FilmRollListModel.h"
#include "FilmRollSidebar.h"
#include "LibraryList.h"
#include "NavigationTab.h"
#include "NavigationTabGroup.h"
#include "SidebarButton.h"
#include "SidebarDeletion.h"
#include "SidebarSelection.h"
#include "SqlStatement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Milliseconds. An upper bound and not a delay: the waits return as soon as their condition holds,
// so a generous value costs time only when a test fails.
constexpr int waitLimit = 10000;

// Sets the id by hand and stores nothing, for the tests that compare values or texts without a
// catalogue. Tests with a catalogue use its own camera(), which takes the id from the inserted
// row.
RKCamera camera(qint64 id, const QString& model)
{
    RKCamera made = RKCamera::new_();
    made.id = id;
    made.make = u"Nikon"_s;
    made.model = model;
    return made;
}

RKLens lens(qint64 id, const QString& model)
{
    RKLens made = RKLens::new_();
    made.id = id;
    made.make = u"Nikon"_s;
    made.model = model;
    return made;
}

RKFilmStock film(qint64 id, const QString& name)
{
    RKFilmStock made = RKFilmStock::new_();
    made.id = id;
    made.manufacturer = u"Ilford"_s;
    made.name = name;
    return made;
}

// Compares the whole text, in which Qt keeps a mnemonic's "&" too; null when no button of the box
// matches.
QPushButton* button(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == text)
            return qobject_cast<QPushButton*>(candidate);
    return nullptr;
}

// Delivers the key straight to the widget, so neither focus nor shortcut handling plays a part. Qt
// offers an ignored key to the parent widgets in turn, so false means that nobody up to the window
// took it.
bool press(QWidget* target, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

bool escape(QWidget* target)
{
    return press(target, Qt::Key_Escape);
}

// A table name can't be bound as an SQL parameter, so it is put into the statement as a quoted
// identifier.
qint64 count(BrowserTestCatalogue& catalogue, const QString& table)
{
    return catalogue.queue().read([&](Database& database) {
        return database.scalar(u"SELECT COUNT(*) FROM \"%1\""_s.arg(table)).toLongLong();
    });
}

// A sidebar in a window, shown, with its roll list loaded.
struct ShownSidebar
{
    // The window is the sidebar's parent and deletes it, which is why the sidebar is held by a
    // plain pointer. Tests declare the catalogue before this struct, so the window and the sidebar
    // are gone before the context they use.
    explicit ShownSidebar(BrowserTestCatalogue& catalogue)
        : sidebar(new CollectionSidebar(catalogue.context, &window))
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(sidebar);
        window.resize(280, 500);
        window.show();
    }

    // False when either wait runs out. Only the roll list is waited for: the camera, lens and film
    // lists may still be loading afterwards, so tests repeat setSelection on those until it takes.
    bool ready()
    {
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&] {
                   return sidebar->filmRollList()->model()->isLoaded();
               }, waitLimit);
    }

    // Declared before the sidebar, whose construction takes this window as its parent.
    QWidget window;
    CollectionSidebar* sidebar;
};

} // namespace

// Qt Test runs init() before each test and each data row, and feeds a test from the slot of the
// same name ending in _data. Every test that needs a catalogue makes its own, so rows don't carry
// over; the settings do, as they belong to the whole run.
class CollectionSidebarTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { isolateBrowserSettings(m_settings); }
    // The stored tab is shared by the tests through the settings. Without this reset a test that
    // ends on 3 would open the next sidebar on Film Rolls, where several tests count on 0,
    // Cameras.
    void init() { UserDefaults().setTabSelection(0); }

    void selectionValues()
    {
        // The same lens under a camera and on the Lenses tab: two selections.
        const SidebarSelection underCamera = SidebarSelection::lens(lens(5, u"Nikkor"_s), std::optional<qint64>(5));
        // Made without a camera id, so listedUnder() is empty. That alone sets it apart from the
        // row above, as the lens records are equal.
        const SidebarSelection onLensesTab = SidebarSelection::lens(lens(5, u"Nikkor"_s));
        QVERIFY(underCamera != onLensesTab);
        QCOMPARE(underCamera.id(), 5);
        QVERIFY(underCamera.listedUnder());
        QVERIFY(!onLensesTab.listedUnder());
        // A camera and a lens of the same id share the id, not equality.
        const SidebarSelection asCamera = SidebarSelection::camera(camera(5, u"F3"_s));
        QCOMPARE(asCamera.id(), underCamera.id());
        QVERIFY(asCamera != underCamera);
        // An edited record no longer equals the row made from the old one.
        QVERIFY(asCamera != SidebarSelection::camera(camera(5, u"F3HP"_s)));
        // Equality goes by the record's content: two F3 records built separately with the same
        // values compare equal.
        QCOMPARE(asCamera, SidebarSelection::camera(camera(5, u"F3"_s)));
        QCOMPARE(asCamera.description(), u"Nikon F3"_s);
        // A set holding the roll selection of no roll counts like any other.
        const QSet<SidebarSelection> set{SidebarSelection::filmRoll(std::nullopt),
                                         SidebarSelection::filmRoll(std::nullopt), SidebarSelection::filmRoll(3),
                                         underCamera, onLensesTab, asCamera};
        // Six entries go in and five remain: the two selections of no roll merge, while roll 3,
        // the two lens rows and the camera each count once, although three of these share the id
        // 5.
        QCOMPARE(set.size(), 5);
        QCOMPARE(SidebarSelection::filmRoll(3).description(), u"3"_s);
        // QSet merges equal values only if their hashes agree as well, so a selection without an
        // id needs a stable hash too.
        QCOMPARE(qHash(SidebarSelection::filmRoll(std::nullopt)), qHash(SidebarSelection::filmRoll(std::nullopt)));
    }

    // The titles count by kind, in the order cameras, lenses, film stocks, whatever order the
    // items come in. Two kinds are joined by "and"; three take commas, with one before the "and"
    // as well.
    void confirmationTitles_data()
    {
        QTest::addColumn<QList<SidebarSelection>>("items");
        QTest::addColumn<QString>("title");
        const SidebarSelection f3 = SidebarSelection::camera(camera(1, u"F3"_s));
        const SidebarSelection fm2 = SidebarSelection::camera(camera(2, u"FM2"_s));
        const SidebarSelection nikkor = SidebarSelection::lens(lens(1, u"Nikkor"_s), std::optional<qint64>(1));
        const SidebarSelection zoom = SidebarSelection::lens(lens(2, u"Zoom"_s));
        QTest::newRow("one camera") << QList{f3} << u"Are you sure you want to delete\n1 camera?"_s;
        QTest::newRow("two cameras and a lens under one")
            << QList{f3, fm2, nikkor} << u"Are you sure you want to delete\n2 cameras and 1 lens?"_s;
        // The lens under a camera and the one on its own tab fall into the same count, which gives
        // "2 lenses".
        QTest::newRow("one of each kind, counted")
            << QList{f3, nikkor, zoom, SidebarSelection::film(film(1, u"HP5"_s)),
                     SidebarSelection::film(film(2, u"FP4"_s)), SidebarSelection::film(film(3, u"Delta"_s))}
            << u"Are you sure you want to delete\n1 camera, 2 lenses, and 3 film stocks?"_s;
        QTest::newRow("lenses and films") << QList{zoom, SidebarSelection::film(film(1, u"HP5"_s))}
                                          << u"Are you sure you want to delete\n1 lens and 1 film stock?"_s;
        // A roll has its own alert text, so here it adds to no count and the title comes out as
        // for an empty set.
        QTest::newRow("rolls are not counted")
            << QList{SidebarSelection::filmRoll(4)} << u"Are you sure you want to delete\nnothing?"_s;
        QTest::newRow("empty") << QList<SidebarSelection>() << u"Are you sure you want to delete\nnothing?"_s;
    }

    void confirmationTitles()
    {
        QFETCH(QList<SidebarSelection>, items);
        QFETCH(QString, title);
        // The list becomes a set only here. A set has no order of its own, so the expected title
        // can't depend on the one in the data row.
        const QSet<SidebarSelection> set(items.begin(), items.end());
        QCOMPARE(DeleteConfirmation::title(set), title);
    }

    // A folder roll is named by the last part of its path, in quotes; a collection, or no roll at
    // all, gets the general wording.
    void rollConfirmationTitles()
    {
        // The name set on the next line must not show up in the title: "Roll 12.d" is expected,
        // not "Holiday".
        FilmRoll folder = FilmRoll::forDirectory(u"/scans/Roll 12.d"_s, FileSource::filmScanner);
        folder.name = u"Holiday"_s;
        // A folder's name is shown whole: a dot in it starts no extension.
        QCOMPARE(DeleteConfirmation::rollTitle(folder), u"Are you sure you want to delete \"Roll 12.d\"?"_s);
        QCOMPARE(DeleteConfirmation::rollTitle(FilmRoll::forDirectory(u"/scans/Summer.2019"_s, FileSource::filmScanner)),
                 u"Are you sure you want to delete \"Summer.2019\"?"_s);
        // Quotes inside the folder's name are shown with a backslash before them, so they can be
        // told from the pair that encloses the name.
        FilmRoll quoted = FilmRoll::forDirectory(u"/scans/The \"Best\" Day"_s, FileSource::filmScanner);
        QCOMPARE(DeleteConfirmation::rollTitle(quoted),
                 u"Are you sure you want to delete \"The \\\"Best\\\" Day\"?"_s);
        QCOMPARE(DeleteConfirmation::rollTitle(FilmRoll::collection(u"Roll 3"_s, FileSource::filmScanner)),
                 u"Are you sure you want to delete this roll?"_s);
        QCOMPARE(DeleteConfirmation::rollTitle(std::nullopt), u"Are you sure you want to delete this roll?"_s);
    }

    // A lens row under a camera looks like a link between the two, but deleting it deletes the
    // lens itself. The message therefore names the lens and says so; for the row on the Lenses tab
    // the line about undoing is enough.
    void lensUnderACameraIsNamedAsALens()
    {
        const SidebarSelection nikkor = SidebarSelection::lens(lens(1, u"Nikkor 50"_s), std::optional<qint64>(1));
        QCOMPARE(DeleteConfirmation::message({nikkor}),
                 u"The lens \u201CNikon Nikkor 50\u201D will be deleted from the catalogue and from every camera, not "
                 "only from the camera it is listed under.\n\nYou can't undo this action."_s);
        QCOMPARE(DeleteConfirmation::message({SidebarSelection::lens(lens(1, u"Nikkor 50"_s))}),
                 u"You can't undo this action."_s);
    }

    // The lists are out of id order on purpose. For 9 in {7, 3, 9} the neighbour is 3, the row
    // listed before it; going by id would give 7.
    void neighbourInListedOrder_data()
    {
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addColumn<qint64>("roll");
        QTest::addColumn<qint64>("neighbour"); // -1: none
        QTest::newRow("first takes the next") << QList<qint64>{7, 3, 9} << qint64(7) << qint64(3);
        QTest::newRow("middle takes the previous") << QList<qint64>{7, 3, 9} << qint64(3) << qint64(7);
        QTest::newRow("last takes the previous") << QList<qint64>{7, 3, 9} << qint64(9) << qint64(3);
        QTest::newRow("only roll leaves none") << QList<qint64>{7} << qint64(7) << qint64(-1);
        QTest::newRow("unlisted leaves none") << QList<qint64>{7, 3} << qint64(4) << qint64(-1);
    }

    void neighbourInListedOrder()
    {
        QFETCH(QList<qint64>, listed);
        QFETCH(qint64, roll);
        QFETCH(qint64, neighbour);
        // No neighbour becomes -1, which is not among the ids listed, so a single column can hold
        // both outcomes.
        QCOMPARE(SidebarDeletion::neighbour(listed, roll).value_or(-1), neighbour);
    }

    void tabsFollowTheStoredSetting()
    {
        BrowserTestCatalogue catalogue;
        // A second object over the settings that catalogue.defaults uses: what it writes has to
        // reach the sidebar, and what a click stores has to be readable through it.
        UserDefaults defaults;
        // No tab has the raw value 7, so the sidebar has to fall back.
        defaults.setTabSelection(7);
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        // Nothing valid stored: Cameras, although Film Rolls leads the strip.
        QCOMPARE(sidebar->tabSelection(), SidebarTabSelection::cameras);
        QStringList strip;
        for (NavigationTab* tab : sidebar->tabGroup()->tabs())
            strip << tab->title();
        QCOMPARE(strip, (QStringList{u"Film Rolls"_s, u"Cameras"_s, u"Lenses"_s, u"Film Stocks"_s}));
        QCOMPARE(sidebar->tabGroup()->tabs().first()->toolTip(), u"Select Film Rolls Sidebar"_s);
        QVERIFY(sidebar->tabGroup()->tabs()[1]->isChecked());

        // A click stores the tab's raw value; the sidebar follows the setting.
        QTest::mouseClick(sidebar->tabGroup()->tabs().first(), Qt::LeftButton);
        // Raw values are not positions in the strip. Film Rolls comes first but is stored as 3,
        // Cameras comes second and is stored as 0, and Film Stocks stands at index 3 with the
        // value 2.
        QCOMPARE(defaults.tabSelection(), 3);
        QCOMPARE(sidebar->tabSelection(), SidebarTabSelection::filmRolls);
        QVERIFY(sidebar->filmRollList()->isVisible());
        QVERIFY(sidebar->tabGroup()->tabs().first()->isChecked());
        // Another setter (the Library menu) switches it the same way.
        defaults.setTabSelection(2);
        // Checked without a wait: the switch has to be finished when the setter returns.
        QVERIFY(sidebar->libraryList(SidebarTabSelection::films)->isVisible());
        QVERIFY(sidebar->tabGroup()->tabs()[3]->isChecked());
    }

    // The hint's text belongs to the tab and is there at once, but the hint shows only once the
    // catalogue has said that the table is empty. The delete button follows the selection on the
    // Cameras tab and is always on for Film Rolls.
    void hintAndDeleteButtonFollowTheShownTable()
    {
        BrowserTestCatalogue catalogue;
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        QCOMPARE(sidebar->hint()->text(), u"Add a Camera"_s);
        // Waits, since it depends on a read of the camera table; the text on the line before does
        // not.
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->hint()->isVisible(), waitLimit);
        QVERIFY(!sidebar->deleteButton()->isEnabled());

        const RKCamera f3 = catalogue.camera(u"Nikon"_s, u"F3"_s);
        // The camera was stored through the queue and not through the sidebar, which has to notice
        // the change by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar->hint()->isVisible(), waitLimit);
        LibraryList* cameras = sidebar->libraryList(SidebarTabSelection::cameras);
        // Selected once the list has the new camera.
        QTRY_COMPARE_WITH_TIMEOUT((cameras->setSelection({SidebarSelection::camera(f3)}), cameras->selection().size()), 1,
                                  waitLimit);
        // Announces the selection by hand, so the check on the button doesn't depend on whether
        // setSelection sends this signal itself.
        Q_EMIT cameras->selectionChanged(cameras->selection());
        QVERIFY(sidebar->deleteButton()->isEnabled());

        // Film Rolls: the hint for an empty table; delete always enabled,
        // also without a selected roll.
        // The tab shows at once while the catalogue is busy; its hint
        // follows once the catalogue answers.
        BusyQueue busy(catalogue.queue());
        // Raw value 3 is Film Rolls. The queue is held from the line above until release(), so the
        // text checked next can't come from a read of the catalogue.
        catalogue.defaults->setTabSelection(3);
        QCOMPARE(sidebar->hint()->text(), u"Add a Film Roll"_s);
        QVERIFY(busy.release());
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->hint()->isVisible(), waitLimit);
        // The button is on although no roll is selected; confirming in that state deletes nothing,
        // as the end of deletingTheSelectedRollSelectsItsListedNeighbour checks.
        QVERIFY(!catalogue.activity->selectedRollID());
        QVERIFY(sidebar->deleteButton()->isEnabled());

        // A separator is recorded as "-", so its place is compared along with the entries. The
        // order matters to other tests too: they trigger the first action to make a new
        // collection.
        QStringList entries;
        for (QAction* action : sidebar->addMenu()->actions())
            entries << (action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(entries, (QStringList{u"New Collection"_s, u"Open Images…"_s, u"Open Images in New Collection…"_s,
                                       u"-"_s, u"New Camera…"_s, u"New Lens…"_s, u"New Film Stock…"_s}));
    }

    void newCollectionIsSelectedWithoutChangingTheTab()
    {
        BrowserTestCatalogue catalogue;
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        shown.sidebar->addMenu()->actions().first()->trigger();
        // The new collection is made after trigger() returns; once its id is the selected one, its
        // row can be counted.
        QTRY_VERIFY_WITH_TIMEOUT(catalogue.activity->selectedRollID().has_value(), waitLimit);
        QCOMPARE(count(catalogue, u"filmRoll"_s), 1);
        // Still the tab that init() stored: selecting a roll must not bring Film Rolls to the
        // front.
        QCOMPARE(shown.sidebar->tabSelection(), SidebarTabSelection::cameras);
    }

    void escapeEmptiesTheShownSelection()
    {
        BrowserTestCatalogue catalogue;
        const RKLens first = catalogue.lens(u"Nikon"_s, u"Nikkor 50"_s, 50, std::nullopt, 1.8, std::nullopt);
        const RKLens second = catalogue.lens(u"Nikon"_s, u"Nikkor 35"_s, 35, std::nullopt, 2, std::nullopt);
        const FilmRoll roll = catalogue.collection(u"First"_s);
        // Selected before the sidebar is shown, so that the last step can tell whether Escape on
        // the Film Rolls tab leaves it alone.
        catalogue.activity->setSelectedRollID(roll.id);
        catalogue.defaults->setTabSelection(1);
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        LibraryList* lenses = sidebar->libraryList(SidebarTabSelection::lenses);
        const QSet<SidebarSelection> both{SidebarSelection::lens(first), SidebarSelection::lens(second)};
        // The comma expression selects again on every try, because the lens list loads in its own
        // time and the two rows may not be there at first.
        QTRY_VERIFY_WITH_TIMEOUT((lenses->setSelection(both), lenses->selection() == both), waitLimit);

        // Delete in the list asks as the delete button does; Cancel keeps the rows.
        QTreeView* lensView = lenses->findChild<QTreeView*>();
        QVERIFY(lensView);
        // The key goes to the tree view inside the list, where it lands when a user presses it,
        // and has to be accepted there or by a parent.
        QVERIFY(press(lensView, Qt::Key_Delete));
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        QCOMPARE(sidebar->confirmation()->text(), u"Are you sure you want to delete\n2 lenses?"_s);
        button(sidebar->confirmation(), u"Cancel"_s)->click();
        // The alert goes away only after the click has returned, so its end is waited for before
        // the selection and the rows are checked.
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar->confirmation(), waitLimit);
        QCOMPARE(lenses->selection(), both);
        QCOMPARE(count(catalogue, u"lens"_s), 2);

        // The first Escape empties the selection and is accepted. The second finds nothing to
        // empty and is left to others, so escape() returns false.
        QVERIFY(escape(sidebar));
        QVERIFY(lenses->selection().isEmpty());
        QVERIFY(!escape(sidebar));
        // With nothing to delete, Delete travels on.
        QVERIFY(!press(lensView, Qt::Key_Delete));
        QVERIFY(!sidebar->confirmation());

        // On the Film Rolls tab Escape is taken and the roll stays selected.
        catalogue.defaults->setTabSelection(3);
        // Accepted here although it changes nothing, unlike the second Escape on the Lenses tab.
        QVERIFY(escape(sidebar->filmRollList()->view()));
        QCOMPARE(catalogue.activity->selectedRollID(), roll.id);
    }

    // Goes through the whole list, so the selection passes on from a middle row, from the first
    // row and from the last one left. The neighbour comes from the order the list shows: Second
    // takes over from Zebra, the row below it.
    void deletingTheSelectedRollSelectsItsListedNeighbour()
    {
        BrowserTestCatalogue catalogue;
        // Listed: First, Second (collections), then Zebra, Apple (folders in
        // the catalogue's order, which is not the order of their paths).
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        catalogue.scan(u"Zebra/a.jpg"_s);
        catalogue.scan(u"Apple/a.jpg"_s);
        const FilmRoll zebra
            = catalogue.store(FilmRoll::forDirectory(catalogue.folder.filePath(u"Zebra"_s), FileSource::filmScanner));
        const FilmRoll apple
            = catalogue.store(FilmRoll::forDirectory(catalogue.folder.filePath(u"Apple"_s), FileSource::filmScanner));
        catalogue.defaults->setTabSelection(3);
        catalogue.activity->setSelectedRollID(zebra.id);
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        // Connected once and used for every deletion below. QSignalSpy::wait() counts only a
        // signal that arrives while it waits, so it is called right after the click that starts
        // the work.
        QSignalSpy ended(sidebar, &CollectionSidebar::deletionEnded);

        QTest::mouseClick(sidebar->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        QCOMPARE(sidebar->confirmation()->text(), u"Are you sure you want to delete \"Zebra\"?"_s);
        QCOMPARE(sidebar->confirmation()->informativeText(), u"You can't undo this action."_s);
        // A folder's name can hold characters that would otherwise be read as markup; plain text
        // shows them as they are.
        QCOMPARE(sidebar->confirmation()->textFormat(), Qt::PlainText);
        // Cancel changes nothing.
        button(sidebar->confirmation(), u"Cancel"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar->confirmation(), waitLimit);
        // Two collections and two folders: cancelling has removed none.
        QCOMPARE(count(catalogue, u"filmRoll"_s), 4);
        QCOMPARE(catalogue.activity->selectedRollID(), zebra.id);

        // Zebra is listed after Second: the previous row in the list.
        QTest::mouseClick(sidebar->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(ended.wait(waitLimit));
        // Checked right after the end signal, without a further wait: the new selection has to be
        // in place by then.
        QCOMPARE(catalogue.activity->selectedRollID(), second.id);
        QCOMPARE(count(catalogue, u"filmRoll"_s), 3);

        // The first listed roll hands the selection to the next one.
        catalogue.activity->setSelectedRollID(first.id);
        // Asks directly instead of clicking the button; what is selected at this moment decides
        // what the alert is about.
        sidebar->confirmDelete(SidebarSelection::Delete::ofSelection());
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        QCOMPARE(sidebar->confirmation()->text(), u"Are you sure you want to delete this roll?"_s);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(ended.wait(waitLimit));
        // First has no row above it, so the next one, Second, takes over.
        QCOMPARE(catalogue.activity->selectedRollID(), second.id);

        // Until only one is left, which leaves nothing selected.
        for (int remaining = 2; remaining > 0; --remaining) {
            // The neighbour is looked up in the listed order, so the list must have dropped the
            // last deleted roll before the next request. The first pass sees Second and Apple,
            // deletes Second and selects Apple; the second deletes Apple and finds no neighbour.
            QTRY_COMPARE_WITH_TIMEOUT(sidebar->filmRollList()->model()->listedOrder().size(), remaining, waitLimit);
            sidebar->confirmDelete(SidebarSelection::Delete::ofSelection());
            QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
            button(sidebar->confirmation(), u"Delete"_s)->click();
            QVERIFY(ended.wait(waitLimit));
        }
        QCOMPARE(catalogue.activity->selectedRollID(), std::nullopt);
        QCOMPARE(count(catalogue, u"filmRoll"_s), 0);
        Q_UNUSED(apple);

        // With no roll selected, confirming deletes nothing.
        catalogue.collection(u"Kept"_s);
        // The new collection is stored but not selected, so the request has no roll to name.
        // deletionEnded still comes, and the row is still there afterwards.
        sidebar->confirmDelete(SidebarSelection::Delete::ofSelection());
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        QCOMPARE(sidebar->confirmation()->text(), u"Are you sure you want to delete this roll?"_s);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(ended.wait(waitLimit));
        QCOMPARE(count(catalogue, u"filmRoll"_s), 1);
    }

    // What the alert named is what goes, whatever is selected by the time
    // Delete is clicked.
    void theConfirmationDeletesWhatItNamed()
    {
        // The request fixes its target when the alert opens. Both halves change the selection
        // while it is open, once to another roll and once to another camera and another tab, and
        // then click Delete.
        BrowserTestCatalogue catalogue;
        const FilmRoll named = catalogue.collection(u"Named"_s);
        const FilmRoll other = catalogue.collection(u"Other"_s);
        const RKCamera f3 = catalogue.camera(u"Nikon"_s, u"F3"_s);
        const RKCamera fm2 = catalogue.camera(u"Nikon"_s, u"FM2"_s);
        catalogue.defaults->setTabSelection(3);
        catalogue.activity->setSelectedRollID(named.id);
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        QSignalSpy ended(sidebar, &CollectionSidebar::deletionEnded);
        // Reads the ids afresh on each call and sorts them, so the comparisons below don't depend
        // on the order of the rows in the table.
        const auto rollIDs = [&] {
            return catalogue.queue().read([](Database& database) {
                QList<qint64> ids;
                database.forEachRow(u"SELECT id FROM filmRoll ORDER BY id"_s, {},
                                    [&](const SqlStatement& row) { ids << row.value(0).toLongLong(); });
                return ids;
            });
        };

        // A new collection made and selected while the alert is open, then
        // another roll chosen elsewhere (Ctrl+Tab in another window).
        QTest::mouseClick(sidebar->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        sidebar->addMenu()->actions().first()->trigger();
        // The new collection selects itself, which moves the selection away from the roll named in
        // the alert.
        QTRY_VERIFY_WITH_TIMEOUT(catalogue.activity->selectedRollID() != named.id, waitLimit);
        const std::optional<qint64> made = catalogue.activity->selectedRollID();
        QVERIFY(made.has_value());
        catalogue.activity->selectRollID(other.id);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(ended.wait(waitLimit));
        // The roll stored earlier has the lower id, so it comes before the one made while the
        // alert was open.
        QCOMPARE(rollIDs(), (QList<qint64>{*other.id, *made}));
        // The deleted roll was not the selected one, so the selection stays and no neighbour is
        // taken.
        QCOMPARE(catalogue.activity->selectedRollID(), other.id);

        // A camera asked for, then another chosen and the tab switched.
        catalogue.defaults->setTabSelection(0);
        LibraryList* cameras = sidebar->libraryList(SidebarTabSelection::cameras);
        const QSet<SidebarSelection> asked{SidebarSelection::camera(f3)};
        QTRY_VERIFY_WITH_TIMEOUT((cameras->setSelection(asked), cameras->selection() == asked), waitLimit);
        sidebar->confirmDelete(SidebarSelection::Delete::ofSelection());
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        // The alert was opened for the F3; from here on the FM2 is selected.
        cameras->setSelection({SidebarSelection::camera(fm2)});
        catalogue.defaults->setTabSelection(3);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(ended.wait(waitLimit));
        const QList<RKCamera> left
            = catalogue.queue().read([](Database& database) { return RKCamera::fetchAll(database); });
        QCOMPARE(left, QList<RKCamera>{fm2});
        // Film Rolls was the tab in front when Delete was clicked, yet no roll has gone: the tab
        // shown doesn't decide either.
        QCOMPARE(rollIDs(), (QList<qint64>{*other.id, *made}));
    }

    // A roll whose scans exiftool is writing: the button is off, and Delete
    // reached from an alert opened before the write, or from the keyboard,
    // is refused with the reason; once the write is done it can go.
    void aRollBeingWrittenIsNotDeleted()
    {
        // The test runs the real tool, and a machine without it gets a failure and not a skipped
        // test, so the gap is seen.
        const QString exiftool = QStandardPaths::findExecutable(u"exiftool"_s);
        if (exiftool.isEmpty())
            QFAIL("exiftool is not installed (Debian package libimage-exiftool-perl)");
        BrowserTestCatalogue catalogue;
        qputenv("XDG_RUNTIME_DIR", catalogue.folder.filePath(u"runtime"_s).toUtf8());
        const RKCamera f3 = catalogue.camera(u"Nikon"_s, u"F3"_s);
        FilmRoll roll = FilmRoll::collection(u"Written"_s, FileSource::filmScanner);
        // The camera gives the write a value that can be checked: its model is read back from the
        // scans at the end.
        roll.cameraID = f3.id;
        roll = catalogue.store(roll);
        QStringList scans;
        for (int frame = 1; frame <= 3; ++frame)
            scans << catalogue.photo(roll, u"scans/frame-%1.jpg"_s.arg(frame)).url;
        catalogue.defaults->setTabSelection(3);
        catalogue.activity->setSelectedRollID(roll.id);
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        QVERIFY(sidebar->deleteButton()->isEnabled());
        // This alert is opened while the roll may still be deleted, so its Delete button has to
        // check again when it is clicked.
        QTest::mouseClick(sidebar->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);

        // The roll is in the writing set from here until the event loop
        // hands the end of the write back; nothing below runs the loop.
        catalogue.activity->writeMetadata(*roll.id);
        QVERIFY(catalogue.activity->isWriting(roll.id));
        // Plain checks from here to the row count, with no waiting ones: a wait would run the
        // event loop and could let the write finish, and the refusals would then have nothing to
        // refuse.
        QVERIFY(!sidebar->deleteButton()->isEnabled());
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(sidebar->failureReport());
        QVERIFY2(sidebar->failureReport()->informativeText().contains(u"is being written"_s),
                 qPrintable(sidebar->failureReport()->informativeText()));
        sidebar->failureReport()->close();
        // The key is accepted although the deletion is refused. No alert opens this time: the
        // report comes straight away.
        QVERIFY(press(sidebar->filmRollList()->view(), Qt::Key_Delete));
        QVERIFY(!sidebar->confirmation());
        QVERIFY(sidebar->failureReport());
        QCOMPARE(sidebar->failureReport()->text(), u"This roll can't be deleted while it is being written."_s);
        QCOMPARE(count(catalogue, u"filmRoll"_s), 1);

        // Longer than waitLimit, as this waits for an outside program to work on three files. The
        // wait runs the event loop, which lets the end of the write arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.activity->isWriting(roll.id), 60000);
        QCOMPARE(count(catalogue, u"filmRoll"_s), 1);
        QCOMPARE(count(catalogue, u"filmPhoto"_s), 3);
        // The refused deletions must not have disturbed the write: it ends without an error, and
        // the roll and its three photos are still stored.
        QVERIFY(!catalogue.activity->showError());
        for (const QString& scan : scans) {
            QProcess reader;
            // With -s3 exiftool prints the bare value without the tag's name, so the trimmed
            // output can be compared with "F3" directly.
            reader.start(exiftool, {u"-s3"_s, u"-Model"_s, scan});
            QVERIFY(reader.waitForFinished(30000));
            QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), u"F3"_s);
        }
        // On again without the selection having changed: the end of the write alone has to bring
        // the button back.
        QVERIFY(sidebar->deleteButton()->isEnabled());
        QSignalSpy ended(sidebar, &CollectionSidebar::deletionEnded);
        QTest::mouseClick(sidebar->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        QVERIFY(ended.wait(waitLimit));
        QCOMPARE(count(catalogue, u"filmRoll"_s), 0);
    }

    // Deletion of several items stops at the first failure. What went before stays deleted, what
    // comes after is not tried, and the report names both groups.
    void partlyFailedDeletionSaysWhatIsGone()
    {
        BrowserTestCatalogue catalogue;
        const RKFilmStock first = catalogue.film(u"Ilford"_s, u"A First"_s, 400);
        const RKFilmStock refused = catalogue.film(u"Ilford"_s, u"B Refused"_s, 100);
        const RKFilmStock third = catalogue.film(u"Ilford"_s, u"C Third"_s, 125);
        // Makes SQLite refuse one row and let the others go. RAISE(ABORT) undoes just the failing
        // statement and passes its text on as the error, which the report has to contain.
        catalogue.queue().write([](Database& database) {
            database.execute(u"CREATE TRIGGER refuseFilm BEFORE DELETE ON filmStock WHEN old.name = 'B Refused' "
                             "BEGIN SELECT RAISE(ABORT, 'deletion refused'); END"_s);
        });
        catalogue.defaults->setTabSelection(2);
        ShownSidebar shown(catalogue);
        QVERIFY(shown.ready());
        CollectionSidebar* sidebar = shown.sidebar;
        QSignalSpy ended(sidebar, &CollectionSidebar::deletionEnded);
        // Handed over in the reverse of the order they are deleted in: A First goes, B Refused
        // fails, and C Third is left.
        sidebar->confirmDelete(SidebarSelection::Delete::ofItems(
            {SidebarSelection::film(third), SidebarSelection::film(refused), SidebarSelection::film(first)}));
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->confirmation() && sidebar->confirmation()->isVisible(), waitLimit);
        QCOMPARE(sidebar->confirmation()->text(), u"Are you sure you want to delete\n3 film stocks?"_s);
        button(sidebar->confirmation(), u"Delete"_s)->click();
        // deletionEnded comes after a failure too, so this wait is the same as for a deletion that
        // succeeds.
        QVERIFY(ended.wait(waitLimit));

        // The first is gone; the refused one and the one after it stay.
        const QStringList left = catalogue.queue().read([](Database& database) {
            QStringList names;
            database.forEachRow(u"SELECT name FROM filmStock ORDER BY name"_s, {},
                                [&](const SqlStatement& row) { names << row.value(0).toString(); });
            return names;
        });
        QCOMPARE(left, (QStringList{u"B Refused"_s, u"C Third"_s}));
        QVERIFY(sidebar->failureReport());
        // The heading names the item that failed; the list of what was not deleted repeats it,
        // together with the one never reached.
        QCOMPARE(sidebar->failureReport()->text(), u"Could not delete the film stock \u201CIlford B Refused\u201D."_s);
        const QString report = sidebar->failureReport()->informativeText();
        QVERIFY2(report.contains(u"deletion refused"_s), qPrintable(report));
        QVERIFY2(report.endsWith(u"\n\nDeleted: film stock \u201CIlford A First\u201D.\n\nNot deleted: film stock "
                                 "\u201CIlford B Refused\u201D, film stock \u201CIlford C Third\u201D."_s),
                 qPrintable(report));
    }

private:
    // Belongs to the test object, so the settings folder lasts for the whole run and is removed
    // with the object.
    QTemporaryDir m_settings;
};

// Creates the application object before the test object, as widgets can't be made without one. The
// moc file is included after it because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(CollectionSidebarTests)
#include "CollectionSidebarTests.moc"
