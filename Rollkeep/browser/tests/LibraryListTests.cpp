/*
 * Checks the film stock, lens and camera lists: row order, updates after writes, context menus and
 * selection. A test writes records through m_catalogue, builds a list on the same context, and
 * then waits with the QTRY macros, as the models fill in while the event loop runs. Rows are
 * compared as one outline string, menus as lists of entry texts, and picked items as
 * SidebarSelection values, which the models turn into indexes and back. The section title test
 * needs no list and calls the ordering function directly.
 */
#include "BrowserTestCase.h"
#include "CameraList.h"
#include "CameraListModel.h"
#include "FilmStockList.h"
#include "FilmStockListModel.h"
#include "LabelRoles.h"
#include "LensList.h"
#include "LensListModel.h"
#include "LibraryRoles.h"
#include "LibrarySections.h"
#include "LibraryTreeView.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds granted to a QTRY wait. The wait ends as soon as its condition holds, so the full
// time is spent only when a test is failing.
constexpr int waitLimit = 10000;

// "Section: row, row | Section: row" for the first two levels of a list.
QString outline(const QAbstractItemModel& model)
{
    // Only two levels are walked, so lenses under a camera never show here; tests that care about
    // them ask for rowCount of the camera's own index.
    QStringList sections;
    for (int section = 0; section < model.rowCount(); ++section) {
        const QModelIndex header = model.index(section, 0);
        QStringList rows;
        for (int row = 0; row < model.rowCount(header); ++row)
            rows << model.index(row, 0, header).data().toString();
        // A section with an empty title therefore starts with ": ", as in ": Unknown", and a model
        // with no sections gives an empty string.
        sections << header.data().toString() + u": "_s + rows.join(u", "_s);
    }
    return sections.join(u" | "_s);
}

// Separators are written as "—" so that a comparison also pins where they stand. Disabled entries
// are listed like enabled ones, which is why tests check isEnabled() separately.
QStringList entries(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? u"—"_s : action->text());
    return texts;
}

// Returns the first action whose text matches exactly, ellipsis included, or null if there is
// none. Callers dereference the result at once, so ask only for text the menu is known to hold.
QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Outlines are compared whole, so the tests count on m_catalogue holding no records but the ones
// they add themselves.
class LibraryListTests : public BrowserTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this slot with the one of the same name without "_data" and runs that test
    // once for each row added here.
    void sectionTitlesInCodePointOrder_data();
    void sectionTitlesInCodePointOrder();
    void filmStocksBySpeedWithinManufacturer();
    void lensesByModelInCodePointOrder();
    void camerasByMakeThenCapitalisedModel();
    void cameraRowsCarryLensesAndTheLoadedFilmBadge();
    void updatesKeepRowsUnderModelTesters();
    void unfoldedCamerasStayUnfoldedWhenAnotherChanges();
    void filmAndLensMenusByItemCount();
    void cameraMenusByItemCount();
    void loadedFilmSubmenuLoadsEveryCamera();
    void rightClickOutsideTheSelectionSelectsTheRow();
    void selectionRoundTripsAsSidebarSelections();
};

void LibraryListTests::sectionTitlesInCodePointOrder_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("ordered");
    // "A" is U+0041 and "a" is U+0061, so "Acme" precedes "acme", and any title starting with a
    // capital ASCII letter precedes one starting with a small letter, as in the next row.
    QTest::newRow("upper case first")
        << QStringList { u"acme"_s, u"beta"_s, u"Acme"_s } << QStringList { u"Acme"_s, u"acme"_s, u"beta"_s };
    QTest::newRow("Zeta before alpha")
        << QStringList { u"alpha"_s, u"Zeta"_s } << QStringList { u"Zeta"_s, u"alpha"_s };
    // The empty title is kept as a title of its own rather than dropped, and it precedes any text.
    // The repeated "Ilford" collapses into one.
    QTest::newRow("empty first, each once")
        << QStringList { u"Ilford"_s, QString(), u"Ilford"_s } << QStringList { QString(), u"Ilford"_s };
    // "é" precomposed and as "e" with a combining accent are one title.
    QTest::newRow("canonically equal titles are one")
        << QStringList { u"Caf\u00e9"_s, u"Cafe\u0301"_s } << QStringList { u"Caf\u00e9"_s };
    // Code points beyond 16 bits order by code point, not by UTF-16 unit.
    QTest::newRow("by code point, not UTF-16 unit")
        << QStringList { u"\U0001F4F7"_s, u"\uFF21"_s } << QStringList { u"\uFF21"_s, u"\U0001F4F7"_s };
}

void LibraryListTests::sectionTitlesInCodePointOrder()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, ordered);
    // QString equality compares UTF-16 units, so the accent row also fixes which spelling comes
    // back: the precomposed one. In the last row U+1F4F7 is stored as D83D DCF7; a comparison by
    // unit would place D83D before FF21, while by code point FF21 comes before 1F4F7.
    QCOMPARE(LibrarySections::orderedTitles(titles), ordered);
}

void LibraryListTests::filmStocksBySpeedWithinManufacturer()
{
    BrowserTestCatalogue& c = *m_catalogue;
    // Records are added out of order, so the expected outline cannot come from insertion order.
    // Two Ilford films share speed 400 to show the tie break by name: Delta before HP5.
    c.film(u"acme"_s, u"Lower"_s, 200);
    c.film(u"Ilford"_s, u"HP5"_s, 400);
    c.film(u"Ilford"_s, u"Pan F"_s, 50);
    c.film(u"Ilford"_s, u"Delta"_s, 400);
    c.film(u"Ilford"_s, u"FP4"_s, 125);
    c.film(u"Acme"_s, u"Upper"_s, 100);
    c.film(QString(), u"Unknown"_s, 100);
    // The setting orders pickers; this list ignores it.
    c.defaults->setSortFilmBySpeed(false);
    FilmStockList list(c.context);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*list.model()),
        u": Unknown | Acme: Upper | Ilford: Pan F, FP4, Delta, HP5 | acme: Lower"_s, waitLimit);
    // Section 2 is Ilford, after the untitled section and Acme. Row 3 is HP5, after Pan F (50),
    // FP4 (125) and Delta (400).
    const QModelIndex hp5 = list.model()->index(3, 0, list.model()->index(2, 0));
    QCOMPARE(hp5.data(LabelRoles::badge).toString(), u"400"_s);
    QCOMPARE(list.model()->selectionAt(hp5)->filmRecord()->name, u"HP5"_s);
    // A header stands for no record, so selectionAt gives nothing for it. Callers must test the
    // result before using it.
    QVERIFY(!list.model()->selectionAt(list.model()->index(2, 0)));
    QCOMPARE(list.model()->index(2, 0).data(LibraryRoles::section).toBool(), true);
}

void LibraryListTests::lensesByModelInCodePointOrder()
{
    BrowserTestCatalogue& c = *m_catalogue;
    c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    c.lens(u"Nikon"_s, u"100mm"_s, 100, std::nullopt, 2.8, 22);
    c.lens(u"Nikon"_s, u"24mm"_s, 24, std::nullopt, 2.8, 22);
    c.lens(u"Nikon"_s, u"macro"_s, 55, std::nullopt, 2.8, 32);
    c.lens(u"Nikon"_s, u"Zoom"_s, 24, 70, 2.8, 22);
    c.lens(u"alpha"_s, u"A"_s, 35, std::nullopt, 2, 16);
    const RKLens unlinked = c.lens(u"Zeta"_s, u"Z"_s, 35, std::nullopt, 2, 16);
    const RKCamera camera = c.camera(u"Zeta"_s, u"Body"_s);
    // Y is linked to a camera and Z is not, so the checks below cover both kinds of lens in the
    // same section.
    c.link(camera, c.lens(u"Zeta"_s, u"Y"_s, 28, std::nullopt, 2.8, 22));
    LensList list(c.context);
    // Models compare as text, not by focal length: "1" < "2" < "5" < "Z" < "m", which puts 100mm
    // ahead of 24mm and Zoom ahead of macro.
    QTRY_COMPARE_WITH_TIMEOUT(outline(*list.model()),
        u"Nikon: 100mm, 24mm, 50mm, Zoom, macro | Zeta: Y, Z | alpha: A"_s, waitLimit);
    const QModelIndex z = list.model()->index(1, 0, list.model()->index(1, 0));
    // Listed under no camera, whether linked or not.
    QCOMPARE(*list.model()->selectionAt(z), SidebarSelection::lens(unlinked));
    QCOMPARE(list.model()->selectionAt(list.model()->index(0, 0, list.model()->index(1, 0)))->listedUnder(),
        SidebarSelection::ListedUnder());
}

void LibraryListTests::camerasByMakeThenCapitalisedModel()
{
    BrowserTestCatalogue& c = *m_catalogue;
    c.camera(u"Nikon"_s, u"f10"_s);
    c.camera(u"Nikon"_s, u"F3"_s);
    c.camera(u"Nikon"_s, u"F2"_s);
    c.camera(u"acme"_s, u"Small"_s);
    c.camera(u"Acme"_s, u"Large"_s);
    CameraList list(c.context);
    // Each exact make is a section; models in file-browser order. Which of
    // the two makes that differ in case only comes first is the collator's.
    QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 3, waitLimit);
    // The leading " | " makes sure Nikon is a complete section title and the last one, while
    // leaving the order of the two sections before it open.
    QTRY_VERIFY_WITH_TIMEOUT(outline(*list.model()).endsWith(u" | Nikon: F2, F3, f10"_s), waitLimit);
    // Splitting the outline lets each remaining section be looked up whatever its position.
    const QStringList sections = outline(*list.model()).split(u" | "_s);
    QVERIFY(sections.contains(u"Acme: Large"_s));
    QVERIFY(sections.contains(u"acme: Small"_s));
}

void LibraryListTests::cameraRowsCarryLensesAndTheLoadedFilmBadge()
{
    BrowserTestCatalogue& c = *m_catalogue;
    RKCamera loaded = c.camera(u"Nikon"_s, u"F3"_s);
    const RKCamera empty = c.camera(u"Nikon"_s, u"FM"_s);
    const RKLens lens = c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    c.link(loaded, lens);
    // The film is attached after the camera was created, so the camera has to be saved again;
    // changing the struct alone does not reach the database.
    loaded.loadedFilmID = c.film(u"Ilford"_s, u"HP5"_s, 400).id;
    c.queue().write([&](Database& database) { loaded.save(database); });

    CameraList list(c.context);
    CameraListModel* model = list.model();
    // The tester follows the model's signals and reports any breach of the item model contract as
    // a failure of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(model->index(0, 0)), 2, waitLimit);
    const QModelIndex f3 = model->index(0, 0, model->index(0, 0));
    const QModelIndex fm = model->index(1, 0, model->index(0, 0));
    // Lens rows get a wait of their own, so the test does not depend on their arriving together
    // with the camera rows.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(f3), 1, waitLimit);
    QCOMPARE(f3.data().toString(), u"F3"_s);
    QCOMPARE(f3.data(LabelRoles::symbol).toString(), u"camera"_s);
    QCOMPARE(f3.data(LibraryRoles::trailingSymbol).toString(), u"film.roll.135"_s);
    QCOMPARE(f3.data(Qt::ToolTipRole).toString(), u"This camera has film loaded."_s);
    // With no film loaded the role has no value at all, which sets this case apart from a camera
    // with a symbol.
    QCOMPARE(fm.data(LibraryRoles::trailingSymbol), QVariant());
    // A camera without lenses still unfolds, to nothing.
    QVERIFY(model->hasChildren(fm));
    // hasChildren() and rowCount() differ here on purpose: code that sees hasChildren() return
    // true must not assume that a first child row exists.
    QCOMPARE(model->rowCount(fm), 0);

    const QModelIndex lensRow = model->index(0, 0, f3);
    QCOMPARE(lensRow.data().toString(), u"50mm"_s);
    QCOMPARE(lensRow.data(LabelRoles::badge).toString(), u"50mm f/1.8"_s);
    // A lens row carries the id of the camera it is listed under, so the same lens under two
    // cameras would give two different selections.
    QCOMPARE(*model->selectionAt(lensRow), SidebarSelection::lens(lens, loaded.id));
    QCOMPARE(*model->selectionAt(f3), SidebarSelection::camera(loaded));
    QCOMPARE(model->indexOf(SidebarSelection::lens(lens, loaded.id)), lensRow);
    // The camera id is part of the lookup: a lens selection without one matches no row in this
    // model, although the lens itself is shown.
    QVERIFY(!model->indexOf(SidebarSelection::lens(lens)).isValid());
}

void LibraryListTests::updatesKeepRowsUnderModelTesters()
{
    BrowserTestCatalogue& c = *m_catalogue;
    RKCamera camera = c.camera(u"Nikon"_s, u"F3"_s);
    RKLens lens = c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    c.link(camera, lens);
    RKFilmStock film = c.film(u"Ilford"_s, u"HP5"_s, 400);
    CameraList cameras(c.context);
    LensList lenses(c.context);
    FilmStockList films(c.context);
    // The testers are attached before the first rows are awaited, so they watch the initial load
    // as well as the later moves and removals.
    QAbstractItemModelTester cameraTester(
        cameras.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester lensTester(
        lenses.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester filmTester(
        films.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*cameras.model()), u"Nikon: F3"_s, waitLimit);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*lenses.model()), u"Nikon: 50mm"_s, waitLimit);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*films.model()), u"Ilford: HP5"_s, waitLimit);
    // Created once the first rows are in, so that only resets caused by the changes below are
    // counted.
    QSignalSpy cameraResets(cameras.model(), &QAbstractItemModel::modelReset);

    // Renames move rows between sections and within them.
    camera.make = u"Canon"_s;
    lens.make = u"Canon"_s;
    film.manufacturer = u"Kodak"_s;
    // All three renames go into one write, and the models have to pick them up by themselves;
    // nothing here tells the lists to reload.
    c.queue().write([&](Database& database) {
        camera.save(database);
        lens.save(database);
        film.save(database);
    });
    c.camera(u"Canon"_s, u"AE-1"_s);
    c.lens(u"Canon"_s, u"28mm"_s, 28, std::nullopt, 2.8, 22);
    c.film(u"Kodak"_s, u"Gold"_s, 200);
    c.film(u"Ilford"_s, u"Delta"_s, 100);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*cameras.model()), u"Canon: AE-1, F3"_s, waitLimit);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*lenses.model()), u"Canon: 28mm, 50mm"_s, waitLimit);
    // Ilford stays because Delta was added to it, while HP5 has moved to Kodak and follows Gold
    // there, 200 before 400.
    QTRY_COMPARE_WITH_TIMEOUT(outline(*films.model()), u"Ilford: Delta | Kodak: Gold, HP5"_s, waitLimit);
    // AE-1 now holds row 0, so F3 is row 1. This is a plain index, which does not follow a row
    // that moves; nothing after this point may add, rename or remove cameras.
    const QModelIndex f3 = cameras.model()->index(1, 0, cameras.model()->index(0, 0));
    // The lens must still be listed under F3 although both records changed their make.
    QTRY_COMPARE_WITH_TIMEOUT(cameras.model()->rowCount(f3), 1, waitLimit);
    QCOMPARE(cameras.model()->index(0, 0, f3).data(LabelRoles::badge).toString(), u"50mm f/1.8"_s);

    // waitForFinished() covers only the deletion itself. The models catch up afterwards, hence the
    // waits that follow.
    c.rollManager->deleteLenses(QList<RKLens> { lens }).waitForFinished();
    QTRY_COMPARE_WITH_TIMEOUT(cameras.model()->rowCount(f3), 0, waitLimit);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*lenses.model()), u"Canon: 28mm"_s, waitLimit);
    // A reset would make an attached view lose its selection and unfolded rows, so updates must
    // arrive as row changes instead.
    QCOMPARE(cameraResets.count(), 0);
}

void LibraryListTests::unfoldedCamerasStayUnfoldedWhenAnotherChanges()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKCamera f3 = c.camera(u"Nikon"_s, u"F3"_s);
    RKCamera fm = c.camera(u"Nikon"_s, u"FM"_s);
    c.link(f3, c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16));
    CameraList list(c.context);
    list.resize(300, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CameraListModel* model = list.model();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(model->index(0, 0)), 2, waitLimit);
    // Persistent because the rename below shifts this row; a plain index would keep pointing at
    // row 0.
    const QPersistentModelIndex f3Row = model->index(0, 0, model->index(0, 0));
    // Sections start unfolded and cameras start folded, so the expansion checked later can only
    // come from the expand() call.
    QVERIFY(list.view()->isExpanded(model->index(0, 0)));
    QVERIFY(!list.view()->isExpanded(f3Row));
    list.view()->expand(f3Row);
    list.setSelection({ SidebarSelection::camera(f3) });

    // "A" sorts ahead of "F3", so the other camera moves from row 1 to row 0 and pushes F3 from 0
    // to 1. Expansion and selection have to travel with it.
    fm.model = u"A"_s;
    c.queue().write([&](Database& database) { fm.save(database); });
    QTRY_COMPARE_WITH_TIMEOUT(outline(*model), u"Nikon: A, F3"_s, waitLimit);
    QCOMPARE(f3Row.row(), 1);
    QVERIFY(list.view()->isExpanded(f3Row));
    QCOMPARE(list.selection(), QSet<SidebarSelection> { SidebarSelection::camera(f3) });
    // A section header cannot be folded.
    list.view()->collapse(model->index(0, 0));
    QVERIFY(list.view()->isExpanded(model->index(0, 0)));
}

void LibraryListTests::filmAndLensMenusByItemCount()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKFilmStock hp5 = c.film(u"Ilford"_s, u"HP5"_s, 400);
    const RKFilmStock fp4 = c.film(u"Ilford"_s, u"FP4"_s, 125);
    const RKLens a = c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    const RKLens b = c.lens(u"Nikon"_s, u"24mm"_s, 24, std::nullopt, 2.8, 22);
    FilmStockList films(c.context);
    LensList lenses(c.context);
    QSignalSpy filmDeletes(&films, &LibraryList::deleteRequested);

    // The pointer takes ownership of the menu. Each reset() deletes the previous one together with
    // its actions, so an action from entry() must not be kept beyond it.
    std::unique_ptr<QMenu> menu(films.makeMenu({}));
    QCOMPARE(entries(*menu), QStringList { u"New Film Stock…"_s });
    QSignalSpy created(c.activity.get(), &ActivityManager::presentCreateFilmChanged);
    // The list opens nothing itself for a new film stock; the request shows up as a signal of the
    // activity manager.
    entry(*menu, u"New Film Stock…"_s)->trigger();
    QCOMPARE(created.count(), 1);
    menu.reset(films.makeMenu({ SidebarSelection::film(hp5) }));
    QCOMPARE(entries(*menu), (QStringList { u"Edit…"_s, u"—"_s, u"Delete Film Stock…"_s }));
    // With two items "Edit…" is gone, and so is the separator that set it apart from deletion.
    menu.reset(films.makeMenu({ SidebarSelection::film(hp5), SidebarSelection::film(fp4) }));
    QCOMPARE(entries(*menu), QStringList { u"Delete Film Stocks…"_s });
    entry(*menu, u"Delete Film Stocks…"_s)->trigger();
    QCOMPARE(filmDeletes.count(), 1);
    // This reads the first argument of the first signal. It is a set, so the order of the items
    // does not matter.
    QCOMPARE(filmDeletes.first().first().value<QSet<SidebarSelection>>(),
        (QSet<SidebarSelection> { SidebarSelection::film(hp5), SidebarSelection::film(fp4) }));

    menu.reset(lenses.makeMenu({}));
    QCOMPARE(entries(*menu), QStringList { u"New Lens…"_s });
    menu.reset(lenses.makeMenu({ SidebarSelection::lens(a) }));
    QCOMPARE(entries(*menu), (QStringList { u"Edit…"_s, u"—"_s, u"Delete Lens…"_s }));
    menu.reset(lenses.makeMenu({ SidebarSelection::lens(a), SidebarSelection::lens(b) }));
    QCOMPARE(entries(*menu), QStringList { u"Delete Lenses…"_s });

    // "Edit…" opens the lens's sheet, and one sheet at a time.
    menu.reset(lenses.makeMenu({ SidebarSelection::lens(a) }));
    entry(*menu, u"Edit…"_s)->trigger();
    QVERIFY(lenses.editSheet());
    QDialog* sheet = lenses.editSheet();
    // With a sheet already open, asking to edit another lens must neither replace it nor open a
    // second one; the same pointer is still reported.
    lenses.edit({ SidebarSelection::lens(b) });
    QCOMPARE(lenses.editSheet(), sheet);
    sheet->reject();
    // The sheet may outlive reject() for a moment, so its disappearance is waited for and not
    // checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(!lenses.editSheet(), waitLimit);
    // Cancel keeps the lens.
    QVERIFY(c.queue().read([&](Database& database) { return RKLens::fetchOne(database, a.id); }).has_value());
}

void LibraryListTests::cameraMenusByItemCount()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKCamera f3 = c.camera(u"Nikon"_s, u"F3"_s);
    const RKCamera fm = c.camera(u"Nikon"_s, u"FM"_s);
    const RKLens lens = c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    c.link(f3, lens);
    CameraList list(c.context);
    // This is the lens as listed under F3, not the plain lens selection used by the lens list.
    const SidebarSelection underF3 = SidebarSelection::lens(lens, f3.id);

    std::unique_ptr<QMenu> menu(list.makeMenu({}));
    QCOMPARE(entries(*menu), QStringList { u"New Camera…"_s });
    menu.reset(list.makeMenu({ SidebarSelection::camera(f3) }));
    QCOMPARE(entries(*menu),
        (QStringList { u"Edit…"_s, u"New Lens…"_s, u"Loaded Film"_s, u"—"_s, u"Delete Camera…"_s }));
    QVERIFY(entry(*menu, u"Loaded Film"_s)->isEnabled());

    menu.reset(list.makeMenu({ underF3 }));
    QCOMPARE(entries(*menu),
        (QStringList { u"Edit…"_s, u"New Lens…"_s, u"Loaded Film"_s, u"—"_s, u"Delete Item…"_s }));
    QVERIFY(!entry(*menu, u"Loaded Film"_s)->isEnabled());
    // Editing a lens listed under a camera edits the lens itself.
    entry(*menu, u"Edit…"_s)->trigger();
    QVERIFY(list.editSheet());
    list.editSheet()->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!list.editSheet(), waitLimit);

    // The title depends on the kinds present as well as the count: two cameras give "Cameras", and
    // adding a lens to them gives "Items".
    QCOMPARE(CameraList::deleteTitle({ SidebarSelection::camera(f3), SidebarSelection::camera(fm) }),
        u"Delete Cameras…"_s);
    QCOMPARE(CameraList::deleteTitle({ SidebarSelection::camera(f3), SidebarSelection::camera(fm), underF3 }),
        u"Delete Items…"_s);
    // Several items come from the selection; without one the entry is off.
    menu.reset(list.makeMenu({ SidebarSelection::camera(f3), underF3 }));
    QCOMPARE(entries(*menu), (QStringList { u"New Lens…"_s, u"Loaded Film"_s, u"—"_s, u"Delete Items…"_s }));
    QVERIFY(!entry(*menu, u"Delete Items…"_s)->isEnabled());
    // A single lens among the items is enough to turn "Loaded Film" off, even though a camera is
    // there too.
    QVERIFY(!entry(*menu, u"Loaded Film"_s)->isEnabled());
}

void LibraryListTests::loadedFilmSubmenuLoadsEveryCamera()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKFilmStock hp5 = c.film(u"Ilford"_s, u"HP5 Plus"_s, 400);
    const RKFilmStock panF = c.film(u"Ilford"_s, u"Pan F"_s, 50);
    // Only the first camera starts with a film. The menu takes its check mark from it, although
    // the other two have none.
    RKCamera first = c.camera(u"Nikon"_s, u"F3"_s);
    first.loadedFilmID = panF.id;
    c.queue().write([&](Database& database) { first.save(database); });
    const RKCamera second = c.camera(u"Nikon"_s, u"FM"_s);
    const RKCamera third = c.camera(u"Canon"_s, u"AE-1"_s);
    CameraList list(c.context);
    const QList<SidebarSelection> items { SidebarSelection::camera(first), SidebarSelection::camera(second),
        SidebarSelection::camera(third) };
    // Reads the camera afresh by its id, since the RKCamera values held by this test do not change
    // when the list writes to the database.
    const auto loaded = [&](const RKCamera& camera) {
        return c.queue()
            .read([&](Database& database) { return RKCamera::fetchOne(database, camera.id); })
            ->loadedFilmID;
    };

    std::unique_ptr<QMenu> menu(list.makeMenu(items));
    // The submenu goes away with its menu. The wait below therefore builds a new menu on every try
    // and assigns films again in the same expression, so that films always points into the latest
    // one.
    QMenu* films = entry(*menu, u"Loaded Film"_s)->menu();
    // By speed (the setting's default), names without the manufacturer.
    QTRY_COMPARE_WITH_TIMEOUT(
        (menu.reset(list.makeMenu(items)), films = entry(*menu, u"Loaded Film"_s)->menu(), entries(*films)),
        (QStringList { u"None"_s, u"—"_s, u"Pan F"_s, u"HP5 Plus"_s }), waitLimit);
    // The first camera's film is the current choice.
    QVERIFY(entry(*films, u"Pan F"_s)->isChecked());
    QVERIFY(!entry(*films, u"None"_s)->isChecked());

    // The reads follow without any wait, so the choice must already be stored for all the cameras,
    // across both makes, when trigger() returns.
    entry(*films, u"HP5 Plus"_s)->trigger();
    QCOMPARE(loaded(first), hp5.id);
    QCOMPARE(loaded(second), hp5.id);
    QCOMPARE(loaded(third), hp5.id);

    // An empty film id unloads the cameras.
    list.loadFilm(items, std::nullopt);
    QCOMPARE(loaded(first), std::nullopt);
    QCOMPARE(loaded(third), std::nullopt);

    // With the setting off the names come first.
    c.defaults->setSortFilmBySpeed(false);
    // The order flips because "H" precedes "P", although HP5 Plus is the faster film, 400 against
    // 50. The wait is needed again for the changed setting to reach the menu.
    QTRY_COMPARE_WITH_TIMEOUT(
        (menu.reset(list.makeMenu(items)), films = entry(*menu, u"Loaded Film"_s)->menu(), entries(*films)),
        (QStringList { u"None"_s, u"—"_s, u"HP5 Plus"_s, u"Pan F"_s }), waitLimit);
}

// The highlight shows what the menu acts on: a right-click inside the
// selection keeps it; on another row it selects that row alone first; on a
// header or the empty part of the list it leaves the selection alone.
void LibraryListTests::rightClickOutsideTheSelectionSelectsTheRow()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKLens a = c.lens(u"Nikon"_s, u"24mm"_s, 24, std::nullopt, 2.8, 22);
    const RKLens b = c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    const RKLens d = c.lens(u"Nikon"_s, u"85mm"_s, 85, std::nullopt, 1.8, 16);
    LensList list(c.context);
    list.resize(300, 300);
    list.show();
    // visualRect() gives usable positions only for a view that has been laid out, so the list is
    // sized and shown first.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTRY_COMPARE_WITH_TIMEOUT(outline(*list.model()), u"Nikon: 24mm, 50mm, 85mm"_s, waitLimit);
    LibraryTreeView* view = list.view();
    QSignalSpy asked(view, &LibraryTreeView::contextMenuRequested);
    QSignalSpy changed(&list, &LibraryList::selectionChanged);
    // Sends the event straight to the viewport, whose coordinates visualRect() uses, and returns
    // the items the view asked a menu for. Any menu opened on the list is closed so that it does
    // not linger into the next click. takeLast() removes the signal it reads, so each call sees
    // only its own.
    const auto rightClick = [&](const QModelIndex& row) {
        const QPoint point = view->visualRect(row).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(view->viewport(), &click);
        for (QMenu* menu : list.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            menu->close();
        return asked.takeLast().at(0).value<QList<SidebarSelection>>();
    };
    const QSet<SidebarSelection> aAndD { SidebarSelection::lens(a), SidebarSelection::lens(d) };
    list.setSelection(aAndD);

    // The click is on the last lens, yet both selected lenses are reported, in row order.
    QCOMPARE(rightClick(list.model()->indexOf(SidebarSelection::lens(d))),
        (QList<SidebarSelection> { SidebarSelection::lens(a), SidebarSelection::lens(d) }));
    QCOMPARE(list.selection(), aAndD);
    // Row 0 at the top level is the Nikon header: the menu is asked for with no items, and the
    // selection stays.
    QCOMPARE(rightClick(list.model()->index(0, 0)), QList<SidebarSelection>());
    QCOMPARE(list.selection(), aAndD);
    // Neither setSelection() nor the two clicks may announce a change; the spy has been listening
    // since before the selection was set.
    QCOMPARE(changed.count(), 0);

    const QModelIndex bRow = list.model()->indexOf(SidebarSelection::lens(b));
    QCOMPARE(rightClick(bRow), QList<SidebarSelection> { SidebarSelection::lens(b) });
    QCOMPARE(list.selection(), QSet<SidebarSelection> { SidebarSelection::lens(b) });
    // The current row moves along with the selection, so keyboard navigation goes on from the
    // clicked lens.
    QCOMPARE(view->currentIndex(), bRow);
    // How many signals one change of row sends is left open; only silence would be wrong.
    QVERIFY(changed.count() > 0);
}

void LibraryListTests::selectionRoundTripsAsSidebarSelections()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKFilmStock hp5 = c.film(u"Ilford"_s, u"HP5"_s, 400);
    const RKFilmStock gold = c.film(u"Kodak"_s, u"Gold"_s, 200);
    FilmStockList list(c.context);
    QTRY_COMPARE_WITH_TIMEOUT(outline(*list.model()), u"Ilford: HP5 | Kodak: Gold"_s, waitLimit);
    QSignalSpy changed(&list, &LibraryList::selectionChanged);
    const QSet<SidebarSelection> both { SidebarSelection::film(hp5), SidebarSelection::film(gold) };
    list.setSelection(both);
    QCOMPARE(list.selection(), both);
    // A selection set from code is not echoed back as a change, which keeps a caller that mirrors
    // the selection from looping.
    QCOMPARE(changed.count(), 0);
    // Clearing through the view's own selection model goes the way of a user's change, so it is
    // announced: once, although two rows are deselected.
    list.view()->selectionModel()->clearSelection();
    QCOMPARE(changed.count(), 1);
    QVERIFY(list.selection().isEmpty());
}

// Provides main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LibraryListTests)
#include "LibraryListTests.moc"
