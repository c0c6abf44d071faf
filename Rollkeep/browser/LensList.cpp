/*
 * Joins a LensListModel to a tree view and fills the context menu according to whether it was
 * opened on no row, one row or several.
 */
#include "LensList.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "LensListModel.h"
#include "LibraryTreeView.h"
#include "ViewSupport.h"

#include <QMenu>

LensList::LensList(AppContext& context, QWidget* parent)
    : LibraryTreeList(context, parent)
    , m_model(new LensListModel(context.database, this))
{
    // The two functions let the view translate between its indexes and SidebarSelection rows, in
    // both directions, through the model.
    auto* view = new LibraryTreeView([this](const QModelIndex& index) { return m_model->selectionAt(index); },
        [this](const SidebarSelection& row) { return m_model->indexOf(row); }, this);
    view->setModel(m_model);
    view->setAccessibleName(QStringLiteral("Lenses"));
    setView(view);
}

void LensList::addEntries(QMenu* menu, const QList<SidebarSelection>& items)
{
    if (items.isEmpty()) {
        // Creating a lens goes straight to the activity manager, whereas the entries below act on
        // the rows passed in.
        connect(menu->addAction(localized(QStringLiteral("New Lens…"))), &QAction::triggered,
            &context().activity, &ActivityManager::createLens);
        return;
    }
    if (items.size() == 1) {
        addEditEntry(menu, items.first());
        menu->addSeparator();
        addDeleteEntry(menu, localized(QStringLiteral("Delete Lens…")), items);
        return;
    }
    addDeleteEntry(menu, localized(QStringLiteral("Delete Lenses…")), items);
}
