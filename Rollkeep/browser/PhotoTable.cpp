/*
 * A photo table that stays in step with its query, with the sort order kept in its model and with
 * the photo selection shared through ActivityManager. Query results go to the model; its first
 * `arranged` signal marks the table as filled and brings in the shared selection. Selection
 * changes travel both ways, and m_showingSelection keeps one direction from setting off the other.
 * Mouse, keyboard and context menu all come down to a list of rows in table order, which is turned
 * into photo ids before a menu or a listener gets it.
 */
#include "PhotoTable.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "CutTextToolTip.h"
#include "KeyboardHeaderView.h"
#include "PhotoDateDelegate.h"
#include "PhotoTableMenu.h"
#include "PhotoTableModel.h"
#include "PhotoThumbnailDelegate.h"
#include "UserDefaults.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int photoRowHeight = 75;
constexpr int thumbnailWidth = 100;

// The narrowest each column may be made; the width it opens at.
struct ColumnWidth
{
    int minimum;
    int initial;
};

// The thumbnail column would get the default widths, but does not use them: it is fixed at
// thumbnailWidth, and both configureColumns() and keepMinimumWidth() leave it out.
ColumnWidth widthOf(int column)
{
    switch (column) {
    case PhotoTableModel::filename:
        return { 200, 200 };
    case PhotoTableModel::aperture:
        return { 75, 75 };
    case PhotoTableModel::date:
        return { 100, 150 };
    default:
        return { 100, 100 };
    }
}

} // namespace

PhotoTable::PhotoTable(AppContext& context, std::optional<qint64> rollID, QWidget* parent)
    : QTableView(parent)
    , m_context(context)
    , m_rollID(rollID)
    , m_model(new PhotoTableModel(this))
    , m_thumbnails(new PhotoThumbnailDelegate(context.activity, this))
    , m_dates(new PhotoDateDelegate(this))
    , m_query(new QueryBinding<PhotoMetadata::Query>(context.database, PhotoMetadata::Query { rollID }, this))
{
    auto* header = new KeyboardHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
    connect(header, &KeyboardHeaderView::sectionFocused, this, &PhotoTable::scrollToColumn);
    // Setting the model also gives the view a new selection model, so the connection to
    // selectionModel() below has to come after this.
    setModel(m_model);
    setAccessibleName(QStringLiteral("Photos"));
    header->setAccessibleName(QStringLiteral("Photo Columns"));
    // Whole rows are selected, so Tab leaves the table (for its header)
    // instead of walking its cells.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new CutTextDelegate(this));
    // A delegate set for a column takes precedence over the table's general one, so these two
    // columns do not use CutTextDelegate.
    setItemDelegateForColumn(PhotoTableModel::thumbnail, m_thumbnails);
    setItemDelegateForColumn(PhotoTableModel::date, m_dates);
    // Needs the model in place: the header has no sections to size until it knows the model's
    // columns.
    configureColumns();
    // Called once by hand for the table as it starts; the three signals cover later changes in the
    // number of rows.
    showScrollBarWithRows();
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PhotoTable::showScrollBarWithRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PhotoTable::showScrollBarWithRows);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PhotoTable::showScrollBarWithRows);

    // The signal reports later changes only, so the present style is handed over first.
    m_model->setApertureStyle(context.defaults.apertureStyle());
    connect(
        &context.defaults, &UserDefaults::apertureStyleChanged, m_model, &PhotoTableModel::setApertureStyle);

    connect(m_query, &QueryBindingBase::resultDelivered, this,
        [this] { m_model->setPhotos(m_query->value()); });
    connect(m_model, &PhotoTableModel::arranged, this, &PhotoTable::photosArranged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &PhotoTable::selectionEdited);
    connect(
        &context.activity, &ActivityManager::photoSelectionChanged, this, &PhotoTable::showPhotoSelection);
}

PhotoTable::~PhotoTable()
{
    // The rows go with the models; that is no edit of the user's selection.
    selectionModel()->disconnect(this);
}

void PhotoTable::configureColumns()
{
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(photoRowHeight);
    rows->setDefaultSectionSize(photoRowHeight);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
    // One floor for all columns, as the header has no minimum per section; the wider ones from
    // widthOf() are enforced in keepMinimumWidth().
    columns->setMinimumSectionSize(40);
    columns->setSectionResizeMode(PhotoTableModel::thumbnail, QHeaderView::Fixed);
    columns->resizeSection(PhotoTableModel::thumbnail, thumbnailWidth);
    for (int column = PhotoTableModel::filename; column < PhotoTableModel::columns; ++column)
        columns->resizeSection(column, widthOf(column).initial);
    // The date column opens wide enough for every date in this locale and font.
    QStyleOptionViewItem item;
    initViewItemOption(&item);
    const int dateWidth = PhotoDateDelegate::widestWidth(item) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    columns->resizeSection(PhotoTableModel::date, qMax(widthOf(PhotoTableModel::date).initial, dateWidth));
    columns->setSortIndicator(
        PhotoTableModel::column(sortOrder().primary().key), sortOrder().primary().order);

    // The header moves its sort indicator by itself when a section is clicked, so both branches
    // set it again from the order that is really in force.
    connect(columns, &QHeaderView::sectionClicked, this, [this](int column) {
        if (const std::optional<PhotoSortKey> key = PhotoTableModel::sortKey(column))
            clickHeader(*key);
        else // The thumbnail column keeps the indicator where the order is.
            horizontalHeader()->setSortIndicator(
                PhotoTableModel::column(sortOrder().primary().key), sortOrder().primary().order);
    });
    connect(columns, &QHeaderView::sectionResized, this,
        [this](int column, int, int width) { keepMinimumWidth(column, width); });
}

QSize PhotoTable::minimumSizeHint() const
{
    // Room for the thumbnail and the narrowest file name beside the scroll bar: 100 + 200, plus 16
    // for a bar of that width and 2 for a frame of 1. The height of 0 leaves the base class's
    // height as it is.
    const int width = thumbnailWidth + widthOf(PhotoTableModel::filename).minimum
        + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return QTableView::minimumSizeHint().expandedTo({ width, 0 });
}

void PhotoTable::scrollToColumn(int column)
{
    // Scrolled by pixels: the column's edges against the visible stretch.
    const int left = horizontalHeader()->sectionPosition(column);
    const int right = left + horizontalHeader()->sectionSize(column);
    QScrollBar* bar = horizontalScrollBar();
    // Scrolls no further than needed. With 400 pixels visible from 0, a column from 350 to 450
    // moves the bar to 450 - 400 = 50. A column wider than the view shows its start: from 300 to
    // 800, qMin(300, 400) gives 300.
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + viewport()->width())
        bar->setValue(qMin(left, right - viewport()->width()));
}

void PhotoTable::keepMinimumWidth(int column, int width)
{
    if (column == PhotoTableModel::thumbnail)
        return;
    const int minimum = widthOf(column).minimum;
    // Resizing here makes the header signal again, with a width equal to the minimum; the test is
    // then false and the recursion ends.
    if (width < minimum)
        horizontalHeader()->resizeSection(column, minimum);
}

void PhotoTable::showScrollBarWithRows()
{
    setHorizontalScrollBarPolicy(m_model->rowCount() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

const PhotoSortOrder& PhotoTable::sortOrder() const
{
    return m_model->sortOrder();
}

void PhotoTable::clickHeader(PhotoSortKey key)
{
    // The order belongs to the model and is read through a const reference, so a copy is clicked
    // and set back.
    PhotoSortOrder order = sortOrder();
    order.click(key);
    m_model->setSortOrder(order);
    horizontalHeader()->setSortIndicator(PhotoTableModel::column(key), order.primary().order);
}

void PhotoTable::photosArranged()
{
    // Later arrangements, after an edit or a new order, end here; only the first one fills the
    // table.
    if (m_filled)
        return;
    m_filled = true;
    // A selection made elsewhere before the rows arrived had nothing to mark in this table. It is
    // shown before filled() goes out, so listeners find the table with its selection.
    showPhotoSelection();
    Q_EMIT filled();
}

QList<qint64> PhotoTable::displayedPhotoIDs() const
{
    QList<qint64> ids;
    ids.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        ids.append(m_model->index(row, 0).data(PhotoTableModel::photoIDRole).toLongLong());
    return ids;
}

QSet<qint64> PhotoTable::selectedPhotoIDs() const
{
    const QList<qint64> ids = photoIDs(selectedRowsInOrder());
    return QSet<qint64>(ids.begin(), ids.end());
}

void PhotoTable::selectionEdited()
{
    // The flag stops a change that showPhotoSelection() makes from being written back. The second
    // test keeps a table whose roll is not the selected one from overwriting the shared selection.
    if (m_showingSelection || m_context.activity.selectedRollID() != m_rollID)
        return;
    // The table shows the selection already; reading it back off the table
    // costs as much as making it, for every photo of the catalogue.
    const QScopedValueRollback handingOver(m_showingSelection, true);
    m_context.activity.setPhotoSelection(selectedPhotoIDs());
}

void PhotoTable::showPhotoSelection()
{
    if (m_showingSelection || m_context.activity.selectedRollID() != m_rollID)
        return;
    const QSet<qint64> wanted = m_context.activity.photoSelection();
    // When the rows already match there is nothing to do, and the selection model is left
    // untouched.
    if (wanted == selectedPhotoIDs())
        return;
    QItemSelection selection;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        // Each range runs from the first to the last column, as isRowSelected() counts a row only
        // when its cells are all selected. Ids without a row here are passed over.
        if (wanted.contains(index.data(PhotoTableModel::photoIDRole).toLongLong()))
            selection.select(index, m_model->index(row, PhotoTableModel::columns - 1));
    }
    // The selection model signals during select(), so the flag has to cover that call. One call
    // for all rows replaces the old selection at once; if no row matched, it clears it.
    m_showingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

QList<int> PhotoTable::menuRows(const QModelIndex& clicked) const
{
    if (!clicked.isValid())
        return {};
    // With the rows 2, 3 and 5 selected, a click on 3 gives all three, and a click on 4 gives 4
    // alone without touching the selection.
    if (!selectionModel()->isRowSelected(clicked.row(), {}))
        return { clicked.row() };
    return selectedRowsInOrder();
}

QList<int> PhotoTable::selectedRowsInOrder() const
{
    // Read off the selection's ranges: asking the selection model row by
    // row costs a walk over the ranges and the row's cells for each row,
    // far too long for every photo of the catalogue. The table selects
    // whole rows only.
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges come in the order they were selected, not by row: 7 picked first and then 2 to 4
    // reads 7, 2, 3, 4 and becomes 2, 3, 4, 7. Removing repeats guards against a row covered by
    // more than one range.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<qint64> PhotoTable::photoIDs(const QList<int>& rows) const
{
    QList<qint64> ids;
    ids.reserve(rows.size());
    // A photo without an id is entered as 0, so the result has one entry for each row passed in.
    for (int row : rows)
        ids.append(m_model->photo(row).id.value_or(0));
    return ids;
}

QList<qint64> PhotoTable::menuPhotoIDs(const QModelIndex& clicked) const
{
    return photoIDs(menuRows(clicked));
}

PhotoTableMenu* PhotoTable::makeMenu(const QList<qint64>& photoIDs)
{
    // The first photo is taken from the table's own row, so nothing is read for the menu. An empty
    // list, or an id that has no row, leaves it without one.
    const std::optional<int> firstRow = photoIDs.isEmpty() ? std::nullopt : m_model->row(photoIDs.first());
    auto* menu = new PhotoTableMenu(m_context, photoIDs,
        firstRow ? std::optional<PhotoMetadata>(m_model->photo(*firstRow)) : std::nullopt, this);
    // The menu is shown with popup(), which returns at once, so it lives on the heap and deletes
    // itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &PhotoTableMenu::editMetadataRequested, this, &PhotoTable::openPhotosRequested);
    return menu;
}

void PhotoTable::mousePressEvent(QMouseEvent* event)
{
    // A right-click selects in contextMenuEvent, and nothing else: it neither
    // extends the selection nor starts a drag.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void PhotoTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons and clicks beside the rows keep the standard handling; a left double-click on
    // a row is not passed on to the base class.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // Follows the menu's rule: the whole selection if the row is part of it, else that row alone.
    Q_EMIT openPhotosRequested(menuPhotoIDs(index));
}

void PhotoTable::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with the keypad modifier, so that one counts as no modifier
    // too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        // With nothing to clear, Escape is ignored, which lets the parent widget have it.
        if (!selectionModel()->hasSelection()) {
            event->ignore();
            return;
        }
        clearSelection();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        const QList<qint64> ids = photoIDs(selectedRowsInOrder());
        if (!ids.isEmpty())
            Q_EMIT openPhotosRequested(ids);
        // Accepted even without a selection, so the key does not reach the base class, which has
        // its own handling of Return.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void PhotoTable::contextMenuEvent(QContextMenuEvent* event)
{
    QList<int> rows;
    QPoint position = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The highlight shows what the menu acts on: a row outside the
        // selection becomes the selection, as in a file manager.
        const QModelIndex clicked = indexAt(event->pos());
        if (clicked.isValid() && !selectionModel()->isRowSelected(clicked.row(), {}))
            selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Read after the selection has been changed, so a row just selected comes back as the only
        // one. A click beside the rows gives an empty list, and no menu opens.
        rows = menuRows(clicked);
    } else {
        // From the keyboard the menu is for the selection, under the current row.
        rows = selectedRowsInOrder();
        // visualRect() is in the viewport's coordinates, so the viewport does the mapping; using
        // the table itself would be off by the header's height. Without a current row the event's
        // own position is kept.
        if (currentIndex().isValid())
            position = viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft());
    }
    if (rows.isEmpty())
        return;
    makeMenu(photoIDs(rows))->popup(position);
    event->accept();
}

void PhotoTable::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so the delegate's check for thumbnails out of sight runs
    // against the new position.
    QTableView::scrollContentsBy(dx, dy);
    m_thumbnails->cancelOutOfSight();
}
