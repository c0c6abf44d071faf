/*
 * Turns mouse, keyboard and context-menu events into signals that carry SidebarSelection values,
 * so that listeners need not handle model indexes. The two functions given to the constructor
 * translate between a row and its value; a row without a value, such as a header, never becomes an
 * item. Selection changes are reported unless select() made them, which m_selecting tells apart. A
 * model must be set before the selection is read or changed, since the selection model comes with
 * it.
 */
#include "LibraryTreeView.h"

#include "LibraryListDelegate.h"
#include "LibraryRoles.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

LibraryTreeView::LibraryTreeView(SelectionAt selectionAt, IndexOf indexOf, QWidget* parent)
    : QTreeView(parent)
    , m_selectionAt(std::move(selectionAt))
    , m_indexOf(std::move(indexOf))
{
    header()->hide();
    setRootIsDecorated(false);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new LibraryListDelegate(this));
    // A header folded by any means unfolds again: sections always show.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        // The parent of a top-level index is invalid, which is how a section is told from the rows
        // under it.
        if (!index.parent().isValid())
            expand(index);
    });
}

void LibraryTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    // Connected after the base class has taken the model: slots run in the order they were
    // connected, so the view already knows the new rows when they are expanded.
    connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryTreeView::unfoldSections);
    // A reset makes the view forget what was expanded and names no rows; the range 0 to -1 stands
    // for all of them.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { unfoldSections({}, 0, -1); });
    unfoldSections({}, 0, model->rowCount() - 1);
    // QTreeView::setModel() puts a new selection model in place, so this connection has to come
    // after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selecting)
            Q_EMIT userSelectionChanged();
    });
}

void LibraryTreeView::unfoldSections(const QModelIndex& parent, int first, int last)
{
    // Rows added under a section do not fold it, so only new top-level rows need work.
    if (parent.isValid())
        return;
    // An empty range means every section. For a model without rows, last stays -1 and the loop
    // does nothing.
    if (last < first) {
        first = 0;
        last = model()->rowCount() - 1;
    }
    for (int row = first; row <= last; ++row)
        expand(model()->index(row, 0));
}

void LibraryTreeView::forEachRow(const std::function<void(const QModelIndex&)>& visit) const
{
    // Visits a row before its children, which gives display order: a header, its rows, the next
    // header. It is a named std::function because the lambda calls itself.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex index = model()->index(row, 0, parent);
            visit(index);
            walk(index);
        }
    };
    if (model())
        walk({});
}

QList<SidebarSelection> LibraryTreeView::selectedItems() const
{
    QList<SidebarSelection> items;
    forEachRow([&](const QModelIndex& index) {
        // Each row is asked in turn because the selection model lists its indexes by selection
        // range, which need not be display order.
        if (selectionModel()->isSelected(index))
            if (const std::optional<SidebarSelection> item = m_selectionAt(index))
                items.append(*item);
    });
    return items;
}

void LibraryTreeView::select(const QSet<SidebarSelection>& selection)
{
    // The rows are gathered first and applied in one call, so the selection changes in one step.
    // Values that have no row in the model are left out.
    QItemSelection rows;
    for (const SidebarSelection& item : selection) {
        const QModelIndex index = m_indexOf(item);
        if (index.isValid())
            rows.select(index, index);
    }
    m_selecting = true;
    // selectionChanged is emitted during this call, so the flag has to be up around it. With no
    // rows found, ClearAndSelect leaves nothing selected.
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_selecting = false;
}

QList<SidebarSelection> LibraryTreeView::items(const QModelIndex& clicked) const
{
    const std::optional<SidebarSelection> item = m_selectionAt(clicked);
    if (!item)
        return {};
    // With rows A and B selected, a click on A gives A and B, while a click on C gives C alone.
    if (!selectionModel()->isSelected(clicked))
        return { *item };
    return selectedItems();
}

void LibraryTreeView::mousePressEvent(QMouseEvent* event)
{
    // A right-click selects in contextMenuEvent, and nothing else.
    if (event->button() == Qt::RightButton) {
        // The base class would change the selection on the press, and several selected rows could
        // be lost before the menu asks for them.
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void LibraryTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Headers and the empty part have no value, so they keep the base class's behaviour, as do the
    // other buttons.
    if (event->button() != Qt::LeftButton || !m_selectionAt(index)) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    Q_EMIT primaryActionRequested(items(index));
}

void LibraryTreeView::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad arrives with KeypadModifier, so that flag alone still counts as
    // unmodified.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        const QList<SidebarSelection> selected = selectedItems();
        if (!selected.isEmpty()) {
            Q_EMIT primaryActionRequested(selected);
            event->accept();
            return;
        }
    }
    // Escape belongs to the sidebar, which empties the selection.
    if (event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void LibraryTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The highlight shows what the menu acts on: a row outside the
        // selection becomes the selection, as in a file manager.
        const QModelIndex clicked = indexAt(event->pos());
        // m_selecting is down here, so a changed selection is reported through
        // userSelectionChanged before the menu is requested.
        if (m_selectionAt(clicked) && !selectionModel()->isSelected(clicked))
            selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Q_EMIT contextMenuRequested(items(clicked), event->globalPos());
    } else {
        // A menu asked for from the keyboard acts on the whole selection. It opens under the
        // current row, or at the event's own position when there is none; visualRect() is in
        // viewport coordinates and needs mapping.
        QPoint position = event->globalPos();
        if (currentIndex().isValid())
            position = viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft());
        Q_EMIT contextMenuRequested(selectedItems(), position);
    }
    event->accept();
}
