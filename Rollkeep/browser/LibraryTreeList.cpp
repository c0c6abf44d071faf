/*
 * Connects a tree view to the signals and selection calls of LibraryList. A subclass creates the
 * view and hands it to setView, which must happen before selection or setSelection is used, as
 * both go through m_view. Menus are built here, but their entries come from addEntries.
 */
#include "LibraryTreeList.h"

#include "LibraryEditing.h"
#include "LibraryTreeView.h"
#include "ViewSupport.h"

#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>

LibraryTreeList::LibraryTreeList(AppContext& context, QWidget* parent)
    : LibraryList(parent)
    , m_context(context)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void LibraryTreeList::setView(LibraryTreeView* view)
{
    m_view = view;
    // A second call would add another view beside the first.
    layout()->addWidget(view);
    setFocusProxy(view);
    connect(
        view, &LibraryTreeView::userSelectionChanged, this, [this] { Q_EMIT selectionChanged(selection()); });
    connect(view, &LibraryTreeView::primaryActionRequested, this, &LibraryTreeList::edit);
    connect(view, &LibraryTreeView::contextMenuRequested, this,
        [this](const QList<SidebarSelection>& items, const QPoint& position) {
            makeMenu(items)->popup(position);
        });
}

QSet<SidebarSelection> LibraryTreeList::selection() const
{
    const QList<SidebarSelection> items = m_view->selectedItems();
    return QSet<SidebarSelection>(items.begin(), items.end());
}

void LibraryTreeList::setSelection(const QSet<SidebarSelection>& selection)
{
    m_view->select(selection);
}

QMenu* LibraryTreeList::makeMenu(const QList<SidebarSelection>& items)
{
    auto* menu = new QMenu(this);
    // popup() does not wait for a choice, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addEntries(menu, items);
    return menu;
}

void LibraryTreeList::edit(const QList<SidebarSelection>& items)
{
    // A request is dropped while m_sheet holds a sheet. Of several rows only the first is edited.
    if (items.isEmpty() || m_sheet)
        return;
    if (const std::optional<SidebarSelection> object = LibraryEditing::editObject(items.first()))
        m_sheet = LibraryEditing::presentSheet(m_context, *object, this);
}

void LibraryTreeList::addEditEntry(QMenu* menu, const SidebarSelection& item)
{
    connect(menu->addAction(localized(QStringLiteral("Edit…"))), &QAction::triggered, this,
        [this, item] { edit({ item }); });
}

QAction* LibraryTreeList::addDeleteEntry(
    QMenu* menu, const QString& title, const QList<SidebarSelection>& items)
{
    QAction* entry = menu->addAction(title);
    // The rows are fixed when the menu is made, so a later change of selection does not alter what
    // is deleted.
    const QSet<SidebarSelection> rows(items.begin(), items.end());
    connect(entry, &QAction::triggered, this, [this, rows] { Q_EMIT deleteRequested(rows); });
    return entry;
}
