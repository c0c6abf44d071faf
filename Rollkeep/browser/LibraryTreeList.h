#pragma once

#include "LibraryList.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

struct AppContext;
class LibraryTreeView;
class QMenu;

// What the camera, lens and film stock lists share: their tree, their
// selection as the sidebar sees it, the primary action (a double-click or
// Return opens the edit sheet of the first of the items) and the frame of
// their context menus, whose entries each list adds for its items.
class LibraryTreeList : public LibraryList
{
    Q_OBJECT

public:
    QSet<SidebarSelection> selection() const override;
    void setSelection(const QSet<SidebarSelection>& selection) override;

    LibraryTreeView* view() const { return m_view; }
    // The context menu for these items (the list's own entries).
    QMenu* makeMenu(const QList<SidebarSelection>& items);
    // The primary action on these items: the edit sheet of the first.
    void edit(const QList<SidebarSelection>& items);
    // The edit sheet on show, if any.
    QDialog* editSheet() const { return m_sheet; }

protected:
    LibraryTreeList(AppContext& context, QWidget* parent);

    // Makes the tree over the list's model; call once from the subclass.
    void setView(LibraryTreeView* view);
    virtual void addEntries(QMenu* menu, const QList<SidebarSelection>& items) = 0;

    // "Edit…", which opens the one item's sheet.
    void addEditEntry(QMenu* menu, const SidebarSelection& item);
    // The delete entry: asks the sidebar to confirm deleting the items.
    QAction* addDeleteEntry(QMenu* menu, const QString& title, const QList<SidebarSelection>& items);

    AppContext& context() const { return m_context; }

private:
    AppContext& m_context;
    LibraryTreeView* m_view = nullptr;
    QPointer<QDialog> m_sheet;
};
