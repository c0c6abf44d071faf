#pragma once

#include "SidebarSelection.h"

#include <QSet>
#include <QWidget>

// A list of the library sidebar whose rows are selected and deleted as
// SidebarSelection values: the Cameras, Lenses and Film Stocks lists. The
// sidebar keeps each list's selection while other tabs show (it writes it
// back with setSelection, and empties it on Escape and after a deletion)
// and asks for every delete confirmation.
class LibraryList : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual QSet<SidebarSelection> selection() const = 0;
    // Selects exactly these rows (rows no longer listed are left out);
    // emits no selectionChanged.
    virtual void setSelection(const QSet<SidebarSelection>& selection) = 0;

Q_SIGNALS:
    // The user changed the selection.
    void selectionChanged(const QSet<SidebarSelection>& selection);
    // A row's context menu asked to delete these rows; the sidebar confirms.
    void deleteRequested(const QSet<SidebarSelection>& rows);
};
