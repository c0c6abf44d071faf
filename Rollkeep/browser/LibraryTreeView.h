#pragma once

#include "SidebarSelection.h"

#include <QList>
#include <QSet>
#include <QTreeView>

#include <functional>
#include <optional>

// The tree of a library list (cameras, lenses, film stocks): section
// headers that stay unfolded and cannot be selected, with the rows under
// them, several of which can be selected. The view knows its rows as
// SidebarSelection values through the list's model.
//
// A right-click asks for the context menu of the "items": every selected row
// when the clicked row is one of them; else the clicked row, which it selects
// alone first; none for the empty part of the list or a header, which leave
// the selection alone. A
// double-click, or Return, asks for the primary action on the same items
// (the selection, for Return).
class LibraryTreeView : public QTreeView
{
    Q_OBJECT

public:
    using SelectionAt = std::function<std::optional<SidebarSelection>(const QModelIndex&)>;
    using IndexOf = std::function<QModelIndex(const SidebarSelection&)>;

    LibraryTreeView(SelectionAt selectionAt, IndexOf indexOf, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The selected rows, in the order the list shows them.
    QList<SidebarSelection> selectedItems() const;
    // Selects exactly the listed rows among these; emits no userSelectionChanged.
    void select(const QSet<SidebarSelection>& selection);
    // The items of a context menu at that row: the selected rows when it is
    // one of them, else the row alone (none for a header or no row).
    QList<SidebarSelection> items(const QModelIndex& clicked) const;

Q_SIGNALS:
    void userSelectionChanged();
    void contextMenuRequested(const QList<SidebarSelection>& items, const QPoint& globalPosition);
    void primaryActionRequested(const QList<SidebarSelection>& items);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void unfoldSections(const QModelIndex& parent, int first, int last);
    // Every row of the list in display order, unfolded or not.
    void forEachRow(const std::function<void(const QModelIndex&)>& visit) const;

    SelectionAt m_selectionAt;
    IndexOf m_indexOf;
    bool m_selecting = false;
};
