/*
 * Puts together the film stock tree: its model, its view and the entries of its context menu. The
 * view gets two lambdas that translate between a model index and the SidebarSelection it stands
 * for, and addEntries picks the entries by how many items it is given.
 */
#include "FilmStockList.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "FilmStockListModel.h"
#include "LibraryTreeView.h"
#include "ViewSupport.h"

#include <QMenu>

FilmStockList::FilmStockList(AppContext& context, QWidget* parent)
    : LibraryTreeList(context, parent)
    , m_model(new FilmStockListModel(context.database, this))
{
    // Both lambdas read m_model through this, which is already set because members are initialized
    // before the constructor's body.
    auto* view = new LibraryTreeView([this](const QModelIndex& index) { return m_model->selectionAt(index); },
        [this](const SidebarSelection& row) { return m_model->indexOf(row); }, this);
    view->setModel(m_model);
    view->setAccessibleName(QStringLiteral("Film Stocks"));
    setView(view);
}

void FilmStockList::addEntries(QMenu* menu, const QList<SidebarSelection>& items)
{
    if (items.isEmpty()) {
        connect(menu->addAction(localized(QStringLiteral("New Film Stock…"))), &QAction::triggered,
            &context().activity, &ActivityManager::createFilm);
        return;
    }
    if (items.size() == 1) {
        addEditEntry(menu, items.first());
        menu->addSeparator();
        addDeleteEntry(menu, localized(QStringLiteral("Delete Film Stock…")), items);
        return;
    }
    // Several stocks can only be deleted together; the edit entry takes a single item.
    addDeleteEntry(menu, localized(QStringLiteral("Delete Film Stocks…")), items);
}
