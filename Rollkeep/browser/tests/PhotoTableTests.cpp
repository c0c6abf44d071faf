/*
 * Checks the photo table against a real test catalogue: what its cells show, how it sorts,
 * selects, opens menus, accepts drops and follows edits in the database. A test stores rolls,
 * models and photos through `m_catalogue`, has a table built for a roll (or for none, meaning the
 * whole catalogue), and then acts on it with mouse, keyboard, menu or database write. Results are
 * read back through the table's model, the activity's photo selection or a reread of the stored
 * photo. Filling, menus and some writes finish later in the event loop, so such results are waited
 * for, while results that must be there at once are compared directly.
 */
#include "BrowserTestCase.h"
#include "FileManagerReveal.h"
#include "ImageDropGate.h"
#include "KeyboardHeaderView.h"
#include "PhotoMetadataMenu.h"
#include "PhotoImporterViewModifier.h"
#include "PhotoTable.h"
#include "PhotoTableMenu.h"
#include "PhotoTableModel.h"
#include "PhotoDateDelegate.h"
#include "PhotoThumbnailDelegate.h"
#include "RollView.h"
#include "StatusBar.h"
#include "ThumbnailCache.h"

#include <QAbstractItemModelTester>
#include <QHelpEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds, and an upper limit only: the waits return as soon as their condition holds, so
// a large value costs time in failing runs alone.
constexpr int waitLimit = 10000;

// The instant is fixed in UTC, so what is stored does not depend on the machine's time zone. Tests
// that compare shown text must convert to local time themselves.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

// The table's file names in the order it shows them.
QStringList shownNames(const PhotoTable& table)
{
    // Reads the model row by row, so the list reflects sorting and removals as the view has them.
    // The model gives names without their extension: "frame10.jpg" reads "frame10".
    QStringList names;
    for (int row = 0; row < table.model()->rowCount(); ++row)
        names << table.model()->index(row, PhotoTableModel::filename).data().toString();
    return names;
}

// Finds the row by its shown file name and returns the first match, so names must be unique within
// a test. A missing row gives a marker text instead of an empty string, since many checks expect
// an empty cell and would otherwise pass on a row that is not there. Roles holding a bool come
// back as "true" or "false".
QString cell(const PhotoTable& table, const QString& filename, int column, int role = Qt::DisplayRole)
{
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        if (table.model()->index(row, PhotoTableModel::filename).data().toString() == filename)
            return table.model()->index(row, column).data(role).toString();
    }
    return QStringLiteral("<no row %1>").arg(filename);
}

// The index is a plain one, good until rows move or the model resets; a test that goes on after a
// sort or removal takes the photo's id from it first. An unknown name gives an invalid index,
// which `idOf` turns into 0.
QModelIndex rowIndex(const PhotoTable& table, const QString& filename)
{
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QModelIndex index = table.model()->index(row, PhotoTableModel::filename);
        if (index.data().toString() == filename)
            return index;
    }
    return {};
}

qint64 idOf(const QModelIndex& index)
{
    // The id is what stays the same when rows move, and it is what the activity's selection and
    // the menus work with.
    return index.data(PhotoTableModel::photoIDRole).toLongLong();
}

QPoint centreOf(const PhotoTable& table, const QModelIndex& index)
{
    // In viewport coordinates, so mouse events at this point have to go to `table.viewport()` and
    // not to the table, whose origin also takes in the headers.
    return table.visualRect(index).center();
}

// A submenu's entries as "text" (a section as "[text]"), each checked one
// marked "*", each disabled one "-".
QStringList entriesOf(const QMenu* menu)
{
    // Separators are tested first because a menu section is a separator that carries a text. The
    // marks are added in a fixed order, so an entry both checked and disabled reads "From
    // Filename*-".
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            entries << u"[%1]"_s.arg(action->text());
            continue;
        }
        entries << action->text() + (action->isChecked() ? u"*"_s : QString())
                + (action->isEnabled() ? QString() : u"-"_s);
    }
    return entries;
}

// Takes the first match, which matters in the camera and lens menu: "From Filename" stands there
// once under Camera and once under Lens, and this finds the camera's. Callers trigger the result
// directly, so the text must be in the menu; the entries are compared beforehand where they
// matter.
QAction* choice(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text() == text)
            return action;
    }
    return nullptr;
}

// Three photos whose every sort key orders them differently.
struct SortCatalogue
{
    // Fills the roll so that no two photos tie on a sort key, and leaves gaps on purpose: frame9
    // has no lens, focal length or date, and Frame11 has no film, shutter speed or aperture. The
    // expected orders in `headerClicksSortByEachKey_data` are worked out from these values, so
    // changing one here means changing them there.
    explicit SortCatalogue(BrowserTestCatalogue& catalogue)
    {
        roll = catalogue.collection(QStringLiteral("Sorting"));
        const RKCamera nikon = catalogue.camera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        // The lower-case "canon" is what tells the orders apart: compared by character code it
        // would come after "Nikon", while the camera order expected is canon, Leica, Nikon.
        const RKCamera canon = catalogue.camera(QStringLiteral("canon"), QStringLiteral("AE-1"));
        const RKCamera leica = catalogue.camera(QStringLiteral("Leica"), QStringLiteral("M6"));
        // Both lenses have a focal range and an aperture range, so the photos' own values count. A
        // lens with a single focal length would put its own in place of the 135 and 40 set below.
        const RKLens zeiss = catalogue.lens(QStringLiteral("Zeiss"), QStringLiteral("85"), 70, 200, 4, 22);
        const RKLens canonLens
            = catalogue.lens(QStringLiteral("Canon"), QStringLiteral("50"), 35, 105, 3.5, 22);
        const RKFilmStock portra = catalogue.film(QStringLiteral("Kodak"), QStringLiteral("Portra"), 400);
        const RKFilmStock hp5 = catalogue.film(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);

        FilmPhoto p1 = catalogue.photo(roll, QStringLiteral("frame10.jpg"));
        p1.cameraID = nikon.id;
        p1.lensID = zeiss.id;
        p1.filmStockID = portra.id;
        p1.focalLength = 135;
        p1.shutterSpeed = 1.0 / 125;
        p1.aperture = 5.6;
        p1.captureDate = utc(2024, 1, 2);
        catalogue.save(p1);

        FilmPhoto p2 = catalogue.photo(roll, QStringLiteral("frame9.jpg"));
        p2.cameraID = canon.id;
        p2.filmStockID = hp5.id;
        p2.shutterSpeed = 1.0 / 60;
        p2.aperture = 2;
        catalogue.save(p2);

        FilmPhoto p3 = catalogue.photo(roll, QStringLiteral("Frame11.jpg"));
        p3.cameraID = leica.id;
        p3.lensID = canonLens.id;
        p3.focalLength = 40;
        p3.captureDate = utc(2023, 6, 1);
        catalogue.save(p3);
        // The activity is set to the same roll that the tests then hand to the table, because
        // table and activity pass the photo selection back and forth.
        catalogue.activity->selectRollID(roll.id);
    }
    FilmRoll roll;
};

} // namespace

// Each private slot is run by Qt Test as a test of its own, once per row where a `_data` slot
// stands beside it. The tests that list the whole catalogue compare complete lists of names, so
// they count on no photos being left over from another test.
class PhotoTableTests : public BrowserTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, also when a check has ended the test early. The
    // table goes first because it was built on the catalogue's context, which the base class
    // cleans up after it. This slot takes the place of the inherited one, so the base call has to
    // be made by hand.
    void cleanup()
    {
        m_tables.reset();
        BrowserTestCase::cleanup();
    }

    void cellsShowLensValuesAndRollDefaults();
    void initialOrderIsPlainFileNameOrder();
    void headerClicksSortByEachKey_data();
    void headerClicksSortByEachKey();
    void thumbnailHeaderDoesNotSort();
    void keyboardReachesTheHeaderAndSorts();
    void rightClickOutsideTheSelectionSelectsTheRow();
    void escapeEmptiesOnlyANonEmptySelection();
    void selectionFollowsActivityBothWays();
    void resetsClearOneColumnOfTheMenuPhotos_data();
    void resetsClearOneColumnOfTheMenuPhotos();
    void removeFromRollDeletesRowsNotFiles();
    void photoMenuSetsModelsOfAllPhotos();
    void photoMenuShowsModelsAddedWhileTheTableIsOpen();
    void doubleClickAsksForEachViewer();
    void noRollListsEveryPhoto();
    void keyboardGesturesTakeTheSelectionInTheTablesOrder();
    void backgroundSortKeepsTheComparatorsOrder();
    void editsArriveRowByRowUnderModelTester_data();
    void editsArriveRowByRowUnderModelTester();
    void selectingAnotherRollResetsTheSortOrder();
    void dropsAreAcceptedOnCollectionsOnly();
    void thumbnailsAreDrawnFromRealScans();
    void revealOpensEachFolderOnce();
    void cutCellsShowTheirWholeTextInTheTooltip();
    void theDateColumnOpensWideEnoughForADate();
    void anEmptyRollHasNoHorizontalScrollBar();

private:
    // Builds a table, shows it and returns once it has its rows. The new table replaces the one in
    // `m_tables`, so a second call deletes the first table and leaves earlier pointers and indexes
    // to it dangling. It can't use the checking macros, which return without a value, so a timeout
    // gives a warning and the caller's own comparisons then fail.
    PhotoTable* shownTable(std::optional<qint64> rollID)
    {
        auto* table = new PhotoTable(m_catalogue->context, rollID);
        m_tables.reset(table);
        table->resize(1200, 500);
        // Set up before the table is shown, as the rows may arrive while the window is still being
        // waited for. That is also why the count is looked at before `wait`, which reports only
        // signals that come after it is called.
        QSignalSpy filled(table, &PhotoTable::filled);
        table->show();
        if (!QTest::qWaitForWindowExposed(table) || !(filled.count() > 0 || filled.wait(waitLimit)))
            qWarning("table not filled");
        return table;
    }

    // Holds one table at a time. The table has no parent widget, so this pointer is what deletes
    // it.
    std::unique_ptr<PhotoTable> m_tables;
};

// Each photo covers another source of a cell's text: "prime" has values of its own beside a prime
// lens, "fixed" leans on its lens and roll, "zoom" has a lens that leaves the focal length open,
// and "bare" has nothing.
void PhotoTableTests::cellsShowLensValuesAndRollDefaults()
{
    BrowserTestCatalogue& c = *m_catalogue;
    FilmRoll roll = FilmRoll::collection(QStringLiteral("Cells"), FileSource::filmScanner);
    // Set before the roll is stored. It should show on photos without a shutter speed and give way
    // on "prime", which has 1/250 of its own.
    roll.shutterSpeed = 1.0 / 60;
    roll = c.store(roll);
    const RKCamera camera = c.camera(QStringLiteral("Nikon"), QStringLiteral("F3"));
    // The two numbers after the name are the focal range and the last two the aperture range; a
    // missing second value means there is no range. So 50 with none is a prime lens, and the
    // Holga's 8 with none is a lens that has f/8 and nothing else.
    const RKLens prime = c.lens(QStringLiteral("Nikon"), QStringLiteral("50mm"), 50, std::nullopt, 1.8, 16);
    const RKLens fixed
        = c.lens(QStringLiteral("Holga"), QStringLiteral("60mm"), 60, std::nullopt, 8, std::nullopt);
    const RKLens zoom = c.lens(QStringLiteral("Nikon"), QStringLiteral("Zoom"), 24, 70, 2.8, 22);
    const RKFilmStock film = c.film(QStringLiteral("Ilford"), QStringLiteral("HP5 Plus"), 400);

    FilmPhoto prime35 = c.photo(roll, QStringLiteral("prime.jpg"));
    prime35.cameraID = camera.id;
    prime35.lensID = prime.id;
    prime35.filmStockID = film.id;
    // At odds with the 50mm prime lens, so the "50mm" expected below can only have come from the
    // lens. The aperture of 4 on the f/8 lens further down does the same for apertures.
    prime35.focalLength = 35;
    prime35.aperture = 2.8;
    prime35.shutterSpeed = 1.0 / 250;
    prime35.captureDate = utc(2024, 5, 1, 10);
    prime35.datePinned = true;
    c.save(prime35);
    FilmPhoto fixedLens = c.photo(roll, QStringLiteral("fixed.jpg"));
    fixedLens.lensID = fixed.id;
    fixedLens.aperture = 4;
    c.save(fixedLens);
    FilmPhoto zoomed = c.photo(roll, QStringLiteral("zoom.jpg"));
    zoomed.lensID = zoom.id;
    zoomed.focalLength = 35;
    c.save(zoomed);
    c.photo(roll, QStringLiteral("bare.jpg"));
    c.activity->selectRollID(roll.id);

    PhotoTable* table = shownTable(roll.id);
    QCOMPARE(table->model()->columnCount(), 9);
    QCOMPARE(
        table->model()->headerData(PhotoTableModel::thumbnail, Qt::Horizontal).toString(), u"Thumbnail"_s);
    QCOMPARE(table->model()->headerData(PhotoTableModel::date, Qt::Horizontal).toString(), u"Date"_s);

    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::camera), u"Nikon F3"_s);
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::lens), u"Nikon 50mm"_s);
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::film), u"Ilford HP5 Plus"_s);
    // A prime lens decides the focal length over the photo's own value.
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::focalLength), u"50mm"_s);
    // The lens has an aperture range: the photo's value shows.
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::aperture), u"f/2.8"_s);
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::shutterSpeed), u"1/250s"_s);
    // The date is stored in UTC and shown in local time, in the default locale's short form.
    // Building the expected text the same way lets the test pass in any zone: 10:00 UTC is shown
    // as 12:00 where the clock is two hours ahead.
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::date),
        QLocale().toString(utc(2024, 5, 1, 10).toLocalTime(), QLocale::ShortFormat));
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::date, PhotoTableModel::datePinnedRole), u"true"_s);
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::date, Qt::ToolTipRole),
        u"prime has a date set separate from the roll."_s);

    // A lens with one aperture decides the aperture.
    QCOMPARE(cell(*table, u"fixed"_s, PhotoTableModel::aperture), u"f/8"_s);
    QCOMPARE(cell(*table, u"fixed"_s, PhotoTableModel::focalLength), u"60mm"_s);
    // The roll's shutter speed applies where the photo has none.
    QCOMPARE(cell(*table, u"fixed"_s, PhotoTableModel::shutterSpeed), u"1/60s"_s);
    // Without a date the cell is empty and has neither pin nor tooltip.
    QCOMPARE(cell(*table, u"fixed"_s, PhotoTableModel::date), QString());
    QCOMPARE(cell(*table, u"fixed"_s, PhotoTableModel::date, PhotoTableModel::datePinnedRole), u"false"_s);
    QCOMPARE(cell(*table, u"fixed"_s, PhotoTableModel::date, Qt::ToolTipRole), QString());

    QCOMPARE(cell(*table, u"zoom"_s, PhotoTableModel::focalLength), u"35mm"_s);
    // Missing values show as empty text, not as 0. The shutter speed is not among these checks,
    // since the roll's 1/60 stands in for a photo that has none.
    QCOMPARE(cell(*table, u"bare"_s, PhotoTableModel::camera), QString());
    QCOMPARE(cell(*table, u"bare"_s, PhotoTableModel::focalLength), QString());
    QCOMPARE(cell(*table, u"bare"_s, PhotoTableModel::aperture), QString());

    // The aperture style setting is followed at once.
    c.defaults->setApertureStyle(ApertureFormat::Style::plain);
    // No events are processed between the change and this read, so the model has to use the new
    // style on the very next request for data.
    QCOMPARE(cell(*table, u"prime"_s, PhotoTableModel::aperture), u"2.8"_s);
}

// Plain order compares character codes: the capital F of "Frame11" comes before a small f, and the
// 1 of "frame10" before the 9 of "frame9". Sorting by a click on the header gives another order,
// with 9 before 10.
void PhotoTableTests::initialOrderIsPlainFileNameOrder()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    QCOMPARE(shownNames(*table), QStringList({ u"Frame11"_s, u"frame10"_s, u"frame9"_s }));
    QCOMPARE(table->sortOrder(), PhotoSortOrder::initial());
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(PhotoTableModel::filename));
}

// Each row names a column and the order its first ascending sort must give; the descending order
// is derived from it in the test. Missing values behave differently by column: a missing lens,
// film or number comes first, a missing date last.
void PhotoTableTests::headerClicksSortByEachKey_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Digits count as numbers and case is ignored here, so the names run 9, 10, 11 and the capital
    // F makes no difference.
    QTest::newRow("file name in the user's order")
        << int(PhotoTableModel::filename) << QStringList { u"frame9"_s, u"frame10"_s, u"Frame11"_s };
    QTest::newRow("camera") << int(PhotoTableModel::camera)
                            << QStringList { u"frame9"_s, u"Frame11"_s, u"frame10"_s };
    QTest::newRow("lens, none first")
        << int(PhotoTableModel::lens) << QStringList { u"frame9"_s, u"Frame11"_s, u"frame10"_s };
    QTest::newRow("film, none first")
        << int(PhotoTableModel::film) << QStringList { u"Frame11"_s, u"frame9"_s, u"frame10"_s };
    // The values compared are 0 for frame9, 40 for Frame11 and 135 for frame10.
    QTest::newRow("focal length, none as 0")
        << int(PhotoTableModel::focalLength) << QStringList { u"frame9"_s, u"Frame11"_s, u"frame10"_s };
    // The speeds sort by seconds, not by the number under the fraction: 0, then 1/125 (0.008),
    // then 1/60 (about 0.017).
    QTest::newRow("shutter speed, none as 0")
        << int(PhotoTableModel::shutterSpeed) << QStringList { u"Frame11"_s, u"frame10"_s, u"frame9"_s };
    // Here the values are 0, 2 and 5.6.
    QTest::newRow("aperture, none as 0")
        << int(PhotoTableModel::aperture) << QStringList { u"Frame11"_s, u"frame9"_s, u"frame10"_s };
    QTest::newRow("undated photo after every dated one")
        << int(PhotoTableModel::date) << QStringList { u"Frame11"_s, u"frame10"_s, u"frame9"_s };
}

void PhotoTableTests::headerClicksSortByEachKey()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    QHeaderView* header = table->horizontalHeader();
    // Ten pixels into the section and halfway down, because a press at a section's edge can take
    // hold of the resize handle instead of clicking. The position takes the scroll offset and the
    // order of the sections into account.
    const QPoint section(header->sectionViewportPosition(column) + 10, header->height() / 2);

    // The file name comes first already: one click turns it, the next
    // puts it in the user's order. Any other column sorts ascending first.
    if (column == PhotoTableModel::filename)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    // For the file name this is the second click. The first turned the starting order to
    // descending, and this one brings ascending order back, now by the user's rules.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    if (column == PhotoTableModel::filename) {
        QCOMPARE(shownNames(*table), ascending);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        return;
    }
    // Compared without waiting: with three rows, the new order has to be in place when the click
    // returns.
    QCOMPARE(shownNames(*table), ascending);
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    // A plain reversal is right only because no two of the three photos tie; tied rows need not
    // change places with the direction. By date the result is frame9, frame10, Frame11, so the
    // undated photo is then first.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(shownNames(*table), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void PhotoTableTests::thumbnailHeaderDoesNotSort()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    QHeaderView* header = table->horizontalHeader();
    // Qt's header can move its sort arrow on a click without any sorting taking place, so the
    // arrow is checked as well as the table's order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(PhotoTableModel::thumbnail) + 10, header->height() / 2));
    QCOMPARE(table->sortOrder(), PhotoSortOrder::initial());
    QCOMPARE(header->sortIndicatorSection(), int(PhotoTableModel::filename));
}

// Walks the whole path by keyboard: Tab into the header, arrow keys between sections, Space or
// Return to sort, Home and End to jump, Shift+Tab back to the rows.
void PhotoTableTests::keyboardReachesTheHeaderAndSorts()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    auto* header = qobject_cast<KeyboardHeaderView*>(table->horizontalHeader());
    QVERIFY(header);
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // would fail without this.
    table->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(table));
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());

    QTest::keyClick(table, Qt::Key_Tab);
    QTRY_VERIFY(header->hasFocus());
    QCOMPARE(header->focusedSection(), header->logicalIndex(0));
    // Left on the first section stays there and does not wrap round to the last.
    QTest::keyClick(header, Qt::Key_Left);
    QCOMPARE(header->focusedSection(), header->logicalIndex(0));
    // `focusedSection` is a logical column, so it can be compared with the model's columns even if
    // sections were moved. The check inside the loop ends the test when Right no longer moves,
    // where the loop would otherwise run for ever.
    while (header->focusedSection() != PhotoTableModel::camera) {
        const int before = header->focusedSection();
        QTest::keyClick(header, Qt::Key_Right);
        QVERIFY(header->focusedSection() != before);
    }

    // Space and Return both act as a click: the first sorts by camera ascending, the second turns
    // it to descending.
    QTest::keyClick(header, Qt::Key_Space);
    QCOMPARE(shownNames(*table), (QStringList { u"frame9"_s, u"Frame11"_s, u"frame10"_s }));
    QCOMPARE(header->sortIndicatorSection(), int(PhotoTableModel::camera));
    QTest::keyClick(header, Qt::Key_Return);
    QCOMPARE(shownNames(*table), (QStringList { u"frame10"_s, u"Frame11"_s, u"frame9"_s }));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // The first section does not sort, so Space on it must leave the arrow on the camera column.
    QTest::keyClick(header, Qt::Key_Home);
    QTest::keyClick(header, Qt::Key_Space);
    QCOMPARE(header->sortIndicatorSection(), int(PhotoTableModel::camera));
    // In a narrow table the focused section is scrolled into sight.
    table->resize(400, 500);
    // True when the whole section lies in the viewport. In a viewport 380 wide, a section 150 wide
    // at 250 ends at 400 and is not in sight, while at 230 it ends at 380 and is.
    const auto inSight = [&] {
        const int left = header->sectionViewportPosition(header->focusedSection());
        return left >= 0 && left + header->sectionSize(header->focusedSection()) <= header->viewport()->width();
    };
    QTest::keyClick(header, Qt::Key_End);
    QCOMPARE(header->focusedSection(), header->logicalIndex(header->count() - 1));
    QTRY_VERIFY(inSight());
    QTest::keyClick(header, Qt::Key_Home);
    QTRY_VERIFY(inSight());

    QTest::keyClick(header, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(table->hasFocus());
}

// The highlight shows what the menu acts on: a right-click inside the
// selection keeps it and the menu is for all of it; on another row it selects
// that row alone first (with frames 1 and 3 selected, a right-click on frame
// 2 and Reset Aperture used to reset frame 2 under the highlight of 1 and 3).
void PhotoTableTests::rightClickOutsideTheSelectionSelectsTheRow()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    const QModelIndex first = rowIndex(*table, u"Frame11"_s);
    const QModelIndex second = rowIndex(*table, u"frame10"_s);
    const QModelIndex third = rowIndex(*table, u"frame9"_s);
    const auto rightClick = [&](const QModelIndex& row) {
        // The event is built by hand and sent to the viewport, with the same point in viewport and
        // in screen coordinates. Sending returns with the menu still open, so it can then be found
        // among the table's children.
        QContextMenuEvent click(QContextMenuEvent::Mouse, centreOf(*table, row),
            table->viewport()->mapToGlobal(centreOf(*table, row)));
        QCoreApplication::sendEvent(table->viewport(), &click);
        const auto menus = table->findChildren<PhotoTableMenu*>();
        return menus.isEmpty() ? nullptr : menus.last();
    };
    const auto closeMenus = [&] {
        // A closed menu is deleted a little later, so this waits until none is left. Otherwise the
        // next `rightClick` could find the old menu among the children.
        for (PhotoTableMenu* open : table->findChildren<PhotoTableMenu*>())
            open->close();
        QTRY_COMPARE_WITH_TIMEOUT(table->findChildren<PhotoTableMenu*>().size(), 0, waitLimit);
    };
    // Selects the rows on either side of frame10, which leaves an unselected row between them for
    // the second half of the test.
    table->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->selectionModel()->select(third, QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Inside the selection: kept, the menu is for all of it.
    PhotoTableMenu* menu = rightClick(third);
    QVERIFY(menu);
    // The menu's list is in the table's order, Frame11 before frame9, while the activity keeps a
    // set without order.
    QCOMPARE(menu->photoIDs(), (QList<qint64> { idOf(first), idOf(third) }));
    QCOMPARE(m_catalogue->activity->photoSelection(), (QSet<qint64> { idOf(first), idOf(third) }));
    // The empty strings stand for the separators between the groups.
    const QStringList entries { u"Edit Metadata"_s, u"Film Stock"_s, u"Camera & Lens"_s, QString(),
        u"Reset Focal Length"_s, u"Reset Shutter Speed"_s, u"Reset Aperture"_s, u"Reset Capture Date"_s,
        QString(), u"Show in Folder"_s, u"Remove from Roll"_s };
    QStringList shown;
    for (QAction* action : menu->actions()) {
        // What the menu draws: a lone "&" would mark an accelerator instead.
        shown << action->iconText();
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(shown, entries);
    closeMenus();

    // Outside it: the row is selected alone, and the menu is for it.
    menu = rightClick(second);
    QVERIFY(menu);
    QCOMPARE(menu->photoIDs(), QList<qint64> { idOf(second) });
    // Selection, current row and activity have to agree, as keyboard steps start from the current
    // row and other views follow the activity.
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QVERIFY(table->selectionModel()->isRowSelected(second.row(), {}));
    QCOMPARE(table->currentIndex().row(), second.row());
    QCOMPARE(m_catalogue->activity->photoSelection(), QSet<qint64> { idOf(second) });
    closeMenus();
}

void PhotoTableTests::escapeEmptiesOnlyANonEmptySelection()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    // Not selectRow(), which heeds the keyboard's modifiers as an earlier
    // test's key presses left them (after Shift+Backtab it selected nothing).
    table->selectionModel()->select(
        table->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Built by hand because `QTest::keyClick` does not tell whether the key was accepted.
    // Accepting means the table used Escape to empty its selection.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &escape);
    QVERIFY(escape.isAccepted());
    QVERIFY(!table->selectionModel()->hasSelection());
    QVERIFY(m_catalogue->activity->photoSelection().isEmpty());

    // With nothing selected the key is left unaccepted, so that a surrounding widget can still use
    // Escape. A new event is needed because the first one already carries its answer.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &again);
    QVERIFY(!again.isAccepted());
}

void PhotoTableTests::selectionFollowsActivityBothWays()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    const QModelIndex row = rowIndex(*table, u"frame10"_s);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(*table, row));
    QCOMPARE(m_catalogue->activity->photoSelection(), QSet<qint64> { idOf(row) });

    // Taken as an id because the second table below gives indexes of its own.
    const qint64 other = idOf(rowIndex(*table, u"frame9"_s));
    m_catalogue->activity->setPhotoSelection({ other });
    // Setting the selection in the activity replaces the table's old one at once; frame10 must not
    // stay selected beside frame9.
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(idOf(table->selectionModel()->selectedRows().first()), other);

    // A table made afterwards shows the roll's stored selection.
    PhotoTable* rebuilt = shownTable(catalogue.roll.id);
    // By now `shownTable` has deleted the first table, so `table` and `row` can't be used any
    // more. The selection can only have come from the activity.
    QCOMPARE(rebuilt->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(idOf(rebuilt->selectionModel()->selectedRows().first()), other);
}

// The entry is the menu's exact text, and the column tells the test which field to expect empty.
// The column is passed as an int and turned back into the enum.
void PhotoTableTests::resetsClearOneColumnOfTheMenuPhotos_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("column");
    QTest::newRow("focal length") << u"Reset Focal Length"_s << int(FilmPhoto::Columns::focalLength);
    QTest::newRow("shutter speed") << u"Reset Shutter Speed"_s << int(FilmPhoto::Columns::shutterSpeed);
    QTest::newRow("aperture") << u"Reset Aperture"_s << int(FilmPhoto::Columns::aperture);
    QTest::newRow("capture date keeps the pin")
        << u"Reset Capture Date"_s << int(FilmPhoto::Columns::captureDate);
}

void PhotoTableTests::resetsClearOneColumnOfTheMenuPhotos()
{
    QFETCH(QString, entry);
    QFETCH(int, column);
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Resets"_s);
    QList<FilmPhoto> photos;
    // The three photos are filled alike, so that a reset which touches a wrong photo or field
    // shows up. Each copy is kept after saving and so equals its stored row.
    for (const QString& name : { u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s }) {
        FilmPhoto photo = c.photo(roll, name);
        photo.focalLength = 50;
        photo.shutterSpeed = 0.01;
        photo.aperture = 8;
        photo.captureDate = utc(2024, 3, 3);
        photo.datePinned = true;
        c.save(photo);
        photos << photo;
    }
    // The menu is made for the first two photos and needs no table; the third is there to show
    // that others are left alone.
    PhotoTableMenu menu(c.context, { *photos[0].id, *photos[1].id }, std::nullopt);
    menu.action(entry)->trigger();

    // Rereads the photo on every call, so the waiting checks below see the database as it is then.
    // An empty field gives an invalid QVariant, which keeps it apart from a stored 0. The default
    // branch stands for the capture date.
    const auto value = [&](const FilmPhoto& photo) -> QVariant {
        const std::optional<FilmPhoto> stored = c.reread(photo);
        switch (FilmPhoto::Columns(column)) {
        case FilmPhoto::Columns::focalLength:
            return stored->focalLength ? QVariant(*stored->focalLength) : QVariant();
        case FilmPhoto::Columns::shutterSpeed:
            return stored->shutterSpeed ? QVariant(*stored->shutterSpeed) : QVariant();
        case FilmPhoto::Columns::aperture:
            return stored->aperture ? QVariant(*stored->aperture) : QVariant();
        default:
            return stored->captureDate ? QVariant(*stored->captureDate) : QVariant();
        }
    };
    // The write may finish after `trigger` has returned, so both photos are waited for. The third
    // is read after that, when a wrong write to it would show.
    QTRY_VERIFY_WITH_TIMEOUT(!value(photos[0]).isValid(), waitLimit);
    QTRY_VERIFY_WITH_TIMEOUT(!value(photos[1]).isValid(), waitLimit);
    QVERIFY(value(photos[2]).isValid());
    const FilmPhoto reset = *c.reread(photos[0]);
    QVERIFY(reset.datePinned);
    // Only the one column changed.
    FilmPhoto expected = photos[0];
    // The expected photo is the saved copy with the one field emptied. Comparing whole records
    // then finds any other field that changed, without listing them here.
    switch (FilmPhoto::Columns(column)) {
    case FilmPhoto::Columns::focalLength:
        expected.focalLength.reset();
        break;
    case FilmPhoto::Columns::shutterSpeed:
        expected.shutterSpeed.reset();
        break;
    case FilmPhoto::Columns::aperture:
        expected.aperture.reset();
        break;
    default:
        expected.captureDate.reset();
    }
    QCOMPARE(reset, expected);
}

void PhotoTableTests::removeFromRollDeletesRowsNotFiles()
{
    SortCatalogue catalogue(*m_catalogue);
    PhotoTable* table = shownTable(catalogue.roll.id);
    const QModelIndex doomed = rowIndex(*table, u"frame10"_s);
    // Taken before the removal, after which the index no longer stands for this photo.
    const qint64 id = idOf(doomed);
    PhotoTableMenu menu(m_catalogue->context, { id }, std::nullopt);
    menu.action(u"Remove from Roll"_s)->trigger();
    // The row disappears because the table follows the database; nobody tells it about the
    // removal.
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(*table), (QStringList { u"Frame11"_s, u"frame9"_s }), waitLimit);
    QVERIFY(QFile::exists(m_catalogue->folder.filePath(u"frame10.jpg"_s)));
}

void PhotoTableTests::photoMenuSetsModelsOfAllPhotos()
{
    // The table of every photo: the selection spans two rolls.
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll a = c.collection(u"A"_s);
    const FilmRoll b = c.collection(u"B"_s);
    const RKCamera fm2 = c.camera(u"Nikon"_s, u"FM2"_s);
    const RKCamera f3 = c.camera(u"Nikon"_s, u"F3"_s);
    c.camera(u"Canon"_s, u"AE-1"_s);
    const RKLens fifty = c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16);
    const RKLens wide = c.lens(u"Nikon"_s, u"35mm"_s, 35, std::nullopt, 2, 16);
    // A camera's lenses come from these links: the F3 gets two, and the FM2 is left without any
    // for the second half of the test.
    c.link(f3, fifty);
    c.link(f3, wide);
    c.film(u"Ilford"_s, u"HP5 Plus"_s, 400);
    const RKFilmStock portra = c.film(u"Kodak"_s, u"Portra"_s, 160);
    const RKFilmStock triX = c.film(u"Kodak"_s, u"Tri-X"_s, 400);
    FilmPhoto first = c.photo(a, u"a1.jpg"_s);
    first.cameraID = f3.id;
    first.lensID = fifty.id;
    first.filmStockID = portra.id;
    c.save(first);
    const FilmPhoto second = c.photo(b, u"b1.jpg"_s);
    const FilmPhoto untouched = c.photo(b, u"b2.jpg"_s);
    c.activity->selectRollID(std::nullopt);
    PhotoTable* table = shownTable(std::nullopt);
    const QModelIndex clicked = rowIndex(*table, u"b1"_s);
    // Both rows are selected and the menu is asked for from one of them, so it covers both. Its
    // list is in the table's order, which makes a1 the first photo, whose models are checked.
    table->selectionModel()->select(
        rowIndex(*table, u"a1"_s), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->selectionModel()->select(clicked, QItemSelectionModel::Select | QItemSelectionModel::Rows);

    std::unique_ptr<PhotoTableMenu> menu(table->makeMenu(table->menuPhotoIDs(clicked)));
    PhotoMetadataMenu* photoMenu = menu->photoMetadataMenu();
    // The menu loads its models after it has been made, so its entries can't be read before it is
    // filled.
    QTRY_VERIFY_WITH_TIMEOUT(photoMenu->isFilled(), waitLimit);
    // The first photo's models are checked; films by speed, then by name.
    QCOMPARE(entriesOf(photoMenu->filmStockMenu()),
        (QStringList { u"From Filename"_s, u"Kodak Portra*"_s, u"Ilford HP5 Plus"_s, u"Kodak Tri-X"_s }));
    // The Lens section has the lenses linked to the first photo's camera, here the F3. They are
    // ordered by name and shown without their maker.
    QCOMPARE(entriesOf(photoMenu->cameraLensMenu()),
        (QStringList { u"[Camera]"_s, u"From Filename"_s, u"Canon AE-1"_s, u"Nikon F3*"_s, u"Nikon FM2"_s,
            u"[Lens]"_s, u"From Filename"_s, u"35mm"_s, u"50mm*"_s }));

    // Unlike the resets, these choices are read back at once, so the write must be finished when
    // `trigger` returns. The lens is also set on b1, which has no camera.
    choice(photoMenu->cameraLensMenu(), u"35mm"_s)->trigger();
    for (const FilmPhoto& photo : { first, second })
        QCOMPARE(c.reread(photo)->lensID, wide.id);
    choice(photoMenu->filmStockMenu(), u"Kodak Tri-X"_s)->trigger();
    choice(photoMenu->cameraLensMenu(), u"Nikon FM2"_s)->trigger();
    for (const FilmPhoto& photo : { first, second }) {
        const FilmPhoto stored = *c.reread(photo);
        QCOMPARE(stored.filmStockID, triX.id);
        QCOMPARE(stored.cameraID, fm2.id);
        // A new camera leaves no lens of the old one.
        QCOMPARE(stored.lensID, std::nullopt);
    }
    // This photo shares a roll with b1 but was not selected, so its whole record must be as
    // before.
    QCOMPARE(*c.reread(untouched), untouched);

    // The next menu shows the rows as the write left them; FM2 has no lens.
    QTRY_COMPARE_WITH_TIMEOUT(cell(*table, u"a1"_s, PhotoTableModel::camera), u"Nikon FM2"_s, waitLimit);
    // The old menu is deleted here together with its submenus, so `photoMenu` has to be fetched
    // again before it is used.
    menu.reset(table->makeMenu(table->menuPhotoIDs(clicked)));
    photoMenu = menu->photoMetadataMenu();
    QTRY_VERIFY_WITH_TIMEOUT(photoMenu->isFilled(), waitLimit);
    QCOMPARE(entriesOf(photoMenu->filmStockMenu()),
        (QStringList { u"From Filename"_s, u"Kodak Portra"_s, u"Ilford HP5 Plus"_s, u"Kodak Tri-X*"_s }));
    // The FM2 has no linked lens, so the Lens section is down to "From Filename": checked because
    // the photo has no lens, and disabled because there is nothing else to choose.
    QCOMPARE(entriesOf(photoMenu->cameraLensMenu()),
        (QStringList { u"[Camera]"_s, u"From Filename"_s, u"Canon AE-1"_s, u"Nikon F3"_s, u"Nikon FM2*"_s,
            u"[Lens]"_s, u"From Filename*-"_s }));
    // "From Filename" stores no model at all, so the field becomes empty.
    choice(photoMenu->filmStockMenu(), u"From Filename"_s)->trigger();
    for (const FilmPhoto& photo : { first, second })
        QCOMPARE(c.reread(photo)->filmStockID, std::nullopt);
}

void PhotoTableTests::photoMenuShowsModelsAddedWhileTheTableIsOpen()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Open"_s);
    const RKCamera f3 = c.camera(u"Nikon"_s, u"F3"_s);
    FilmPhoto photo = c.photo(roll, u"one.jpg"_s);
    photo.cameraID = f3.id;
    c.save(photo);
    c.activity->selectRollID(std::nullopt);
    PhotoTable* table = shownTable(std::nullopt);

    // These are added once the table is filled, so a menu built from lists read when the table
    // opened would lack them. The lens must be linked to the F3 to be offered for this photo.
    c.camera(u"Leica"_s, u"M6"_s);
    c.link(f3, c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16));
    c.film(u"Fuji"_s, u"Acros"_s, 100);
    std::unique_ptr<PhotoTableMenu> menu(table->makeMenu(table->menuPhotoIDs(rowIndex(*table, u"one"_s))));
    PhotoMetadataMenu* photoMenu = menu->photoMetadataMenu();
    QTRY_VERIFY_WITH_TIMEOUT(photoMenu->isFilled(), waitLimit);
    QCOMPARE(entriesOf(photoMenu->filmStockMenu()), (QStringList { u"From Filename*"_s, u"Fuji Acros"_s }));
    QCOMPARE(entriesOf(photoMenu->cameraLensMenu()),
        (QStringList { u"[Camera]"_s, u"From Filename"_s, u"Leica M6"_s, u"Nikon F3*"_s, u"[Lens]"_s,
            u"From Filename*"_s, u"50mm"_s }));

    // A model added while the menu is open joins it.
    const RKCamera canon = c.camera(u"Canon"_s, u"AE-1"_s);
    // The new camera takes its place by name, before Leica, and the F3 stays checked.
    QTRY_COMPARE_WITH_TIMEOUT(entriesOf(photoMenu->cameraLensMenu()),
        (QStringList { u"[Camera]"_s, u"From Filename"_s, u"Canon AE-1"_s, u"Leica M6"_s, u"Nikon F3*"_s,
            u"[Lens]"_s, u"From Filename*"_s, u"50mm"_s }),
        waitLimit);
    choice(photoMenu->cameraLensMenu(), u"Canon AE-1"_s)->trigger();
    QCOMPARE(c.reread(photo)->cameraID, canon.id);
}

void PhotoTableTests::doubleClickAsksForEachViewer()
{
    SortCatalogue catalogue(*m_catalogue);
    RollView view(m_catalogue->context);
    view.resize(1200, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PhotoTable* table = view.table();
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 3, waitLimit);
    // The requests go through the activity, so they are counted there and no viewer window needs
    // to open.
    QSignalSpy asked(m_catalogue->activity.get(), &ActivityManager::metadataViewerRequested);

    table->selectAll();
    const QModelIndex row = rowIndex(*table, u"frame9"_s);
    // Shift keeps all three rows selected; a plain press would first cut the selection down to the
    // clicked row. One request is then expected for each photo.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(*table, row));
    QCOMPARE(asked.count(), 3);

    asked.clear();
    // Made for one id while three rows are still selected: the menu goes by the ids it was given,
    // so one request follows.
    PhotoTableMenu* menu = table->makeMenu({ idOf(row) });
    menu->action(u"Edit Metadata"_s)->trigger();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().value<std::optional<qint64>>(), std::optional<qint64>(idOf(row)));
    menu->close();
}

void PhotoTableTests::noRollListsEveryPhoto()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll a = c.collection(u"A"_s);
    const FilmRoll b = c.collection(u"B"_s);
    c.photo(a, u"a1.jpg"_s);
    c.photo(b, u"b1.jpg"_s);
    c.photo(b, u"b2.jpg"_s);
    c.activity->selectRollID(std::nullopt);
    PhotoTable* table = shownTable(std::nullopt);
    // The rolls are mixed into one list ordered by file name. With no roll chosen there is nowhere
    // to add files, so no types are accepted for dropping.
    QCOMPARE(shownNames(*table), (QStringList { u"a1"_s, u"b1"_s, u"b2"_s }));
    QCOMPARE(RollView::acceptedTypes(std::nullopt), QStringList());

    // Across every roll, the menu's actions reach only the photos it is for.
    const QModelIndex b1 = rowIndex(*table, u"b1"_s);
    table->selectionModel()->select(b1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    std::unique_ptr<PhotoTableMenu> menu(table->makeMenu(table->menuPhotoIDs(b1)));
    menu->action(u"Remove from Roll"_s)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(*table), (QStringList { u"a1"_s, u"b2"_s }), waitLimit);
}

void PhotoTableTests::keyboardGesturesTakeTheSelectionInTheTablesOrder()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll a = c.collection(u"A"_s);
    const FilmRoll b = c.collection(u"B"_s);
    for (const QString& name : { u"a1.jpg"_s, u"a2.jpg"_s })
        c.photo(a, name);
    for (const QString& name : { u"b1.jpg"_s, u"b2.jpg"_s })
        c.photo(b, name);
    c.activity->selectRollID(std::nullopt);
    PhotoTable* table = shownTable(std::nullopt);
    const qint64 a1 = idOf(rowIndex(*table, u"a1"_s));
    const qint64 a2 = idOf(rowIndex(*table, u"a2"_s));
    const qint64 b1 = idOf(rowIndex(*table, u"b1"_s));
    const qint64 b2 = idOf(rowIndex(*table, u"b2"_s));
    // Opens the menu as the menu key does, and returns the ids it is for. The point given lies at
    // the table's corner and must not matter, since a keyboard menu is for the selection. If there
    // is not exactly one menu the list is empty and the comparison fails. The menus are deleted at
    // once so that the next call starts with none.
    const auto keyboardMenuIDs = [&] {
        QContextMenuEvent key(
            QContextMenuEvent::Keyboard, QPoint(10, 10), table->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(table, &key);
        const auto menus = table->findChildren<PhotoTableMenu*>();
        const QList<qint64> ids = menus.size() == 1 ? menus.first()->photoIDs() : QList<qint64>();
        qDeleteAll(menus);
        return ids;
    };
    // Rows picked from the bottom up still come top first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(*table, rowIndex(*table, u"b2"_s)));
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(*table, rowIndex(*table, u"a1"_s)));
    QCOMPARE(keyboardMenuIDs(), (QList<qint64> { a1, b2 }));

    table->setFocus();
    // Qt's Select All shortcut; the new selection has to reach the activity as well.
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_catalogue->activity->photoSelection(), (QSet<qint64> { a1, a2, b1, b2 }));
    // A Ctrl-click takes one row out of the middle of the selection.
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(*table, rowIndex(*table, u"a2"_s)));
    QCOMPARE(m_catalogue->activity->photoSelection(), (QSet<qint64> { a1, b1, b2 }));

    QSignalSpy opened(table, &PhotoTable::openPhotosRequested);
    QCOMPARE(keyboardMenuIDs(), (QList<qint64> { a1, b1, b2 }));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    // `takeFirst` also empties the spy, so the count of 1 after the next Return stands for that
    // key press alone.
    QCOMPARE(opened.takeFirst().first().value<QList<qint64>>(), (QList<qint64> { a1, b1, b2 }));

    // Sorted the other way, the same selection comes in the new order.
    table->clickHeader(PhotoSortKey::filename);
    QTRY_COMPARE_WITH_TIMEOUT(
        shownNames(*table), (QStringList { u"b2"_s, u"b1"_s, u"a2"_s, u"a1"_s }), waitLimit);
    QCOMPARE(keyboardMenuIDs(), (QList<qint64> { b2, b1, a1 }));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.takeFirst().first().value<QList<qint64>>(), (QList<qint64> { b2, b1, a1 }));
}

void PhotoTableTests::backgroundSortKeepsTheComparatorsOrder()
{
    // Names that differ in case, accents (composed and not), digits and
    // spaces, over two rolls, with values that tie.
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll rolls[] = { c.collection(u"A"_s), c.collection(u"B"_s) };
    const RKCamera cameras[] = { c.camera(u"Nikon"_s, u"F3"_s), c.camera(u"nikon"_s, u"f3"_s),
        c.camera(u"\u00c9mile"_s, u"2"_s), c.camera(u"Emile"_s, u"10"_s) };
    const QStringList names { u"img10.jpg"_s, u"IMG9.jpg"_s, u"img9.jpg"_s, u"Img10.jpg"_s,
        u"\u00e9clair.jpg"_s, u"e\u0301clair.jpg"_s, u"eclair.jpg"_s, u"Eclair.jpg"_s, u"zebra.jpg"_s,
        u"Zebra 2.jpg"_s, u"photo 1.jpg"_s, u"photo01.jpg"_s, u"\u00e4.jpg"_s, u"a\u0308.jpg"_s, u"b.jpg"_s };
    // The remainders spread the values so that many of them tie. Photo 7, for example, goes to the
    // second roll with camera 3, 3 January, 75 mm and f/2.8, while photo 0 has no date, a focal
    // length of 0 and f/8. Names that differ only in case or in how an accent is composed fall
    // into different folders, r0 and r1, so they can exist side by side on file systems that treat
    // them as equal.
    for (qsizetype i = 0; i < names.size(); ++i) {
        FilmPhoto photo = c.photo(rolls[i % 2], QStringLiteral("r%1/").arg(i % 2) + names.at(i));
        photo.cameraID = cameras[i % 4].id;
        if (i % 3)
            photo.captureDate = utc(2024, 1, 1 + int(i % 5));
        photo.focalLength = double(i % 4) * 25;
        photo.aperture = i % 2 ? 2.8 : 8.0;
        c.save(photo);
    }
    c.activity->selectRollID(std::nullopt);
    // Made here and not by `shownTable`, because the limit has to be set before the first rows
    // arrive. With 0, a list of any length is sorted in the background.
    auto* table = new PhotoTable(c.context, std::nullopt);
    m_tables.reset(table);
    table->photoModel()->setBackgroundSortFrom(0);
    QSignalSpy filled(table, &PhotoTable::filled);
    QVERIFY(filled.wait(waitLimit));
    QCOMPARE(table->model()->rowCount(), names.size());

    // Each order as the comparators give it one pair at a time, ties in the
    // query's order, as a stable sort of the photo list does.
    QList<PhotoSortOrder> orders { PhotoSortOrder::initial() };
    // Each key is clicked twice, which gives both directions, and each order grows out of the one
    // before, as it does for a user. The file name comes twice because a click on it means
    // something else from the starting order than after another column. That makes 13 orders with
    // the first.
    for (PhotoSortKey key : { PhotoSortKey::filename, PhotoSortKey::camera, PhotoSortKey::date,
             PhotoSortKey::focalLength, PhotoSortKey::aperture, PhotoSortKey::filename }) {
        PhotoSortOrder order = orders.last();
        order.click(key);
        orders << order;
        order.click(key);
        orders << order;
    }
    for (const PhotoSortOrder& order : std::as_const(orders)) {
        // A copy of the query's unsorted result, sorted here with the order's own comparison. The
        // stable sort keeps ties in the query's order, which the background sort has to match
        // exactly.
        QList<PhotoMetadata> expected = table->photosQuery()->value();
        std::stable_sort(expected.begin(), expected.end(),
            [&](const PhotoMetadata& left, const PhotoMetadata& right) { return order.less(left, right); });
        QList<qint64> expectedIDs;
        for (const PhotoMetadata& photo : std::as_const(expected))
            expectedIDs << *photo.id;
        table->photoModel()->setSortOrder(order);
        // The old order stays on show until the background sort is done, so comparing before this
        // would read the previous arrangement.
        QTRY_VERIFY_WITH_TIMEOUT(table->photoModel()->isArranged(), waitLimit);
        QCOMPARE(table->displayedPhotoIDs(), expectedIDs);
    }
}

// The same edits must give the same signals both ways, so the test runs once for each.
void PhotoTableTests::editsArriveRowByRowUnderModelTester_data()
{
    QTest::addColumn<bool>("inBackground");
    QTest::newRow("sorted at once") << false;
    QTest::newRow("sorted on a worker thread") << true;
}

void PhotoTableTests::editsArriveRowByRowUnderModelTester()
{
    QFETCH(bool, inBackground);
    SortCatalogue catalogue(*m_catalogue);
    auto* table = new PhotoTable(m_catalogue->context, catalogue.roll.id);
    m_tables.reset(table);
    if (inBackground)
        table->photoModel()->setBackgroundSortFrom(0);
    // Checks the model's signals and indexes through all that follows, and reports a violation as
    // a test failure. It is attached before the rows arrive so that the first fill is covered too.
    QAbstractItemModelTester tester(
        table->photoModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy filled(table, &PhotoTable::filled);
    QVERIFY(filled.wait(waitLimit));
    table->clickHeader(PhotoSortKey::camera);
    QTRY_VERIFY_WITH_TIMEOUT(table->photoModel()->isArranged(), waitLimit);
    QCOMPARE(shownNames(*table).first(), u"frame9"_s);

    // The spies start after the first fill and sort, so that what they count comes from the edits
    // below.
    QSignalSpy resets(table->photoModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(table->photoModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(table->photoModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(table->photoModel(), &QAbstractItemModel::dataChanged);

    // A new camera on one photo: one changed row, sorted into its place.
    const RKCamera alpa = m_catalogue->camera(u"Alpa"_s, u"12"_s);
    FilmPhoto photo;
    // An otherwise empty photo with this id is enough to have the stored one reread.
    photo.id = idOf(rowIndex(*table, u"frame10"_s));
    photo = *m_catalogue->reread(photo);
    photo.cameraID = alpa.id;
    m_catalogue->save(photo);
    // "Alpa" comes before "canon", so frame10 goes from the last row to the first. The values
    // count as one change, apart from the signals for the move.
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(*table).first(), u"frame10"_s, waitLimit);
    QCOMPARE(changed.count(), 1);

    const FilmPhoto added = m_catalogue->photo(catalogue.roll, u"frame1.jpg"_s);
    QTRY_COMPARE_WITH_TIMEOUT(inserted.count(), 1, waitLimit);
    m_catalogue->queue().write([&](Database& database) { FilmPhoto::deleteOne(database, added.url); });
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, waitLimit);
    // A reset would cost the view its selection and scroll position, so edits have to arrive as
    // single insertions, removals and changes.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(table->model()->rowCount(), 3);

    // A value written to every photo: the neighbouring rows are one change.
    changed.clear();
    m_catalogue->queue().write([&](Database& database) {
        database.execute(u"UPDATE \"filmPhoto\" SET \"aperture\" = 11"_s);
    });
    // All three rows change in one write, and they must be reported as one range from row 0 to row
    // 2, not as three signals.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, waitLimit);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 2);
    for (const QString& name : shownNames(*table))
        QCOMPARE(cell(*table, name, PhotoTableModel::aperture), u"f/11"_s);
    QCOMPARE(resets.count(), 0);

    // A value of the middle row that leaves every row in its place: that row
    // alone is named, and nothing moves.
    changed.clear();
    // The table is sorted by camera, so a new aperture can't move a row. A move or layout signal
    // would therefore mean needless work for the view.
    QSignalSpy moved(table->photoModel(), &QAbstractItemModel::rowsMoved);
    QSignalSpy layouts(table->photoModel(), &QAbstractItemModel::layoutChanged);
    const QStringList before = shownNames(*table);
    const qint64 middle = idOf(rowIndex(*table, before.at(1)));
    m_catalogue->queue().write([&](Database& database) {
        database.execute(u"UPDATE \"filmPhoto\" SET \"aperture\" = 16 WHERE \"id\" = ?"_s, { middle });
    });
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, waitLimit);
    // Waits for a background sort to end before the moves are counted, as one could otherwise
    // still be on its way.
    QTRY_VERIFY_WITH_TIMEOUT(table->photoModel()->isArranged(), waitLimit);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 1);
    QCOMPARE(shownNames(*table), before);
    QCOMPARE(cell(*table, before.at(1), PhotoTableModel::aperture), u"f/16"_s);
    QCOMPARE(cell(*table, before.at(0), PhotoTableModel::aperture), u"f/11"_s);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(layouts.count(), 0);
    QCOMPARE(resets.count(), 0);
}

// A sort chosen for one roll must not carry over to the next. The checks follow without a wait, so
// table, order and status bar have to change together with the activity's roll.
void PhotoTableTests::selectingAnotherRollResetsTheSortOrder()
{
    SortCatalogue catalogue(*m_catalogue);
    const FilmRoll other = m_catalogue->collection(u"Other"_s);
    RollView view(m_catalogue->context);
    view.table()->clickHeader(PhotoSortKey::date);
    QVERIFY(view.table()->sortOrder() != PhotoSortOrder::initial());
    m_catalogue->activity->selectRollID(other.id);
    QCOMPARE(view.table()->rollID(), other.id);
    QCOMPARE(view.table()->sortOrder(), PhotoSortOrder::initial());
    QCOMPARE(view.statusBar()->roll(), other.id);
}

void PhotoTableTests::dropsAreAcceptedOnCollectionsOnly()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll collection = c.collection(u"Box"_s);
    // Creates a scan on disk and takes its folder, which then becomes a roll of its own.
    // `result()` blocks until the roll has been added.
    const QString folder = QFileInfo(c.scan(u"roll/scan1.jpg"_s)).absolutePath();
    const FilmRoll folderRoll = c.rollManager->addRoll(folder, FileSource::filmScanner).result();
    QCOMPARE(RollView::acceptedTypes(collection), RollManager::acceptedTypes());
    QCOMPARE(RollView::acceptedTypes(folderRoll), QStringList());

    // The view learns what its roll is without waiting for it.
    c.activity->selectRollID(folderRoll.id);
    RollView view(c.context);
    QVERIFY(view.importer()->acceptedTypes().isEmpty());
    c.activity->selectRollID(collection.id);
    // The types arrive later, once the view has looked up its roll, so this one is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(view.importer()->acceptedTypes(), RollManager::acceptedTypes(), waitLimit);
    QVERIFY(view.table()->findChild<ImageDropGate*>());

    const QString text = c.folder.filePath(u"notes.txt"_s);
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QMimeData images;
    images.setUrls({ QUrl::fromLocalFile(c.scan(u"x.jpg"_s)), QUrl::fromLocalFile(c.scan(u"y.jpg"_s)) });
    QVERIFY(ImageDropGate::holdsOnlyImages(&images));
    // One folder among the files is enough to turn down the whole drop, even though that folder
    // holds an image.
    QMimeData withFolder;
    withFolder.setUrls({ QUrl::fromLocalFile(c.scan(u"z.jpg"_s)), QUrl::fromLocalFile(folder) });
    QVERIFY(!ImageDropGate::holdsOnlyImages(&withFolder));
    QMimeData withText;
    withText.setUrls({ QUrl::fromLocalFile(text) });
    QVERIFY(!ImageDropGate::holdsOnlyImages(&withText));
}

void PhotoTableTests::thumbnailsAreDrawnFromRealScans()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Pictures"_s);
    c.photo(roll, u"wide.jpg"_s, { 600, 300 });
    c.activity->selectRollID(roll.id);
    PhotoTable* table = shownTable(roll.id);
    const QString path = table->model()->index(0, 0).data(PhotoTableModel::pathRole).toString();
    // The cache is asked for the path, the photo's id and the size of 150. Showing the row is what
    // starts the loading, so nothing is requested here by hand.
    QTRY_VERIFY_WITH_TIMEOUT(
        !ThumbnailCache::shared().cachedImage(path, idOf(table->model()->index(0, 0)), 150).isNull(),
        waitLimit);
    // Waits until the delegate has no picture outstanding, so that the cell grabbed below is
    // painted with the thumbnail.
    QTRY_COMPARE_WITH_TIMEOUT(table->thumbnailDelegate()->pendingCount(), 0, waitLimit);
    const QImage thumbnail
        = ThumbnailCache::shared().cachedImage(path, idOf(table->model()->index(0, 0)), 150);
    // The longer side is brought to 150 and the shape is kept: 600 by 300 scaled by a quarter is
    // 150 by 75.
    QCOMPARE(thumbnail.size(), QSize(150, 75));
    // The cell shows the picture's colour, not the placeholder.
    const QRect cell = table->visualRect(table->model()->index(0, PhotoTableModel::thumbnail));
    const QImage drawn = table->viewport()->grab(cell).toImage();
    const QColor centre = drawn.pixelColor(drawn.rect().center());
    // The tolerance leaves room for losses in compressing and scaling: red may be 91 to 149 and
    // green 61 to 119. The centre is taken from the grabbed image itself, so it also fits screens
    // with more than one pixel per unit.
    QVERIFY2(qAbs(centre.red() - 120) < 30 && qAbs(centre.green() - 90) < 30, qPrintable(centre.name()));
}

void PhotoTableTests::revealOpensEachFolderOnce()
{
    // Three files in two folders give two entries. This checks the list of folders alone and opens
    // no file manager.
    QCOMPARE(FileManagerReveal::folders({ u"/a/b/1.jpg"_s, u"/a/c/2.jpg"_s, u"/a/b/3.jpg"_s }),
        (QStringList { u"/a/b"_s, u"/a/c"_s }));
}

// The tests defined below this line run like the others, because Qt Test goes by the slots
// declared in the class. The generated file is included here since a class with `Q_OBJECT` in a
// source file needs it in the same unit, after its declaration.
QTEST_MAIN(PhotoTableTests)
#include "PhotoTableTests.moc"

void PhotoTableTests::cutCellsShowTheirWholeTextInTheTooltip()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.store(FilmRoll::collection(u"Tips"_s, FileSource::filmScanner));
    const RKFilmStock film = c.film(u"Foma Bohemia"_s, u"Fomapan 200 Creative"_s, 200);
    FilmPhoto photo = c.photo(roll, u"2024-05-01 holiday in the mountains, frame 01.jpg"_s);
    photo.filmStockID = film.id;
    photo.focalLength = 35;
    c.save(photo);
    PhotoTable* table = shownTable(roll.id);
    QCOMPARE(table->model()->rowCount(), 1);

    // Sends the event that hovering would cause, at the middle of the cell, and gives the text
    // shown or an empty string if there is none. A tooltip left over from an earlier call would
    // also count as shown, so a cell expected to have none must be asked first.
    const auto tooltipOver = [table](int column) {
        const QPoint at = table->visualRect(table->model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A text that fits needs no tooltip (asked first: no tooltip was shown yet).
    QCOMPARE(tooltipOver(PhotoTableModel::focalLength), QString());
    const QString filmText = table->model()->index(0, PhotoTableModel::film).data().toString();
    // Makes sure the text really is cut in this font; if it fitted, the next check would be asking
    // for a tooltip that should not appear.
    QVERIFY(table->fontMetrics().horizontalAdvance(filmText) > table->columnWidth(PhotoTableModel::film));
    QCOMPARE(tooltipOver(PhotoTableModel::film), filmText);
    QCOMPARE(tooltipOver(PhotoTableModel::filename), u"2024-05-01 holiday in the mountains, frame 01"_s);
    // The tooltip belongs to the application and not to the table, so it is taken down before the
    // next test.
    QToolTip::hideText();
}

void PhotoTableTests::theDateColumnOpensWideEnoughForADate()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.store(FilmRoll::collection(u"Dates"_s, FileSource::filmScanner));
    FilmPhoto photo = c.photo(roll, u"late.jpg"_s);
    photo.captureDate = utc(2028, 12, 28, 23);
    photo.datePinned = true;
    c.save(photo);
    PhotoTable* table = shownTable(roll.id);
    // Narrower than the columns: the last one is not stretched past its own width.
    table->resize(500, 400);
    QTRY_VERIFY_WITH_TIMEOUT(table->horizontalScrollBar()->maximum() > 0, waitLimit);
    // Carries the table's font and style, so that the delegate measures the text as it would be
    // drawn in this table.
    QStyleOptionViewItem option;
    option.initFrom(table);
    const QString text = table->model()->index(0, PhotoTableModel::date).data().toString();
    // The text is read from the model, so it follows the machine's locale and time zone, and the
    // width needed is measured for that same text. The message gives both if the column is too
    // narrow.
    QVERIFY2(table->columnWidth(PhotoTableModel::date) >= PhotoDateDelegate::widthFor(option, text),
             qPrintable(u"%1 for \"%2\""_s.arg(table->columnWidth(PhotoTableModel::date)).arg(text)));
}

void PhotoTableTests::anEmptyRollHasNoHorizontalScrollBar()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.store(FilmRoll::collection(u"Empty"_s, FileSource::filmScanner));
    PhotoTable* table = shownTable(roll.id);
    table->resize(400, 300);
    // The columns are wider than these 400 pixels, so a bar shown as needed would appear here. The
    // table therefore has to switch it off while it has no rows.
    QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!table->horizontalScrollBar()->isVisible());

    // Its first photo brings the bar back, to reach the columns out of sight.
    c.photo(roll, u"first.jpg"_s);
    // The table notices the new photo by itself. The row is waited for first and the bar after it,
    // since the bar depends on there being a row.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, waitLimit);
    QTRY_VERIFY_WITH_TIMEOUT(table->horizontalScrollBar()->isVisible(), waitLimit);
}
