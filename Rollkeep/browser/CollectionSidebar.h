#pragma once

#include "SidebarSelection.h"
#include "SidebarTabSelection.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

class FilmRollSidebar;
class LibraryList;
class NavigationTabGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class SidebarButton;
struct AppContext;

// The left column of the main window: a strip of four tabs (Film Rolls,
// Cameras, Lenses, Film Stocks) over the chosen tab's list, and a bar along
// the bottom with the add menu, the delete button and, while the shown
// tab's table is empty, a hint pointing at the add menu. It asks for every
// delete confirmation and carries the deletions out.
//
// The shown tab is the "tabSelection" setting, so the Library menu and the
// strip switch it alike. Each list keeps its selection while other tabs
// show; the Film Rolls tab's selection is the selected roll. Escape
// empties the shown selection; Delete asks as the delete button does.
class CollectionSidebar : public QWidget
{
    Q_OBJECT

public:
    CollectionSidebar(AppContext& context, QWidget* parent = nullptr);

    SidebarTabSelection tabSelection() const;
    // The selection of the shown tab: the list's rows, or for Film Rolls
    // one element holding the selected roll (also when none is selected).
    QSet<SidebarSelection> currentSelection() const;
    // Empties the shown tab's selection; the Film Rolls tab ignores it.
    void setCurrentSelection(const QSet<SidebarSelection>& selection);
    // Asks to delete: the shown tab's selection, or exactly the given rows,
    // taken as they are now; Delete in the alert removes those, whatever is
    // selected by then. A roll being written is refused with a report
    // instead (the delete button is disabled while it is selected).
    void confirmDelete(const SidebarSelection::Delete& request);
    // The confirmation on show, if any.
    QMessageBox* confirmation() const { return m_confirmation; }
    // The report of a deletion that stopped part-way, or of one refused
    // (a roll being written), if on show.
    QMessageBox* failureReport() const { return m_failureReport; }

    NavigationTabGroup* tabGroup() const { return m_tabGroup; }
    FilmRollSidebar* filmRollList() const { return m_filmRolls; }
    // The list of the tab; none for Film Rolls.
    LibraryList* libraryList(SidebarTabSelection tab) const;
    QLabel* hint() const { return m_hint; }
    QToolButton* addButton() const { return m_addButton; }
    QMenu* addMenu() const { return m_addMenu; }
    SidebarButton* deleteButton() const { return m_deleteButton; }

Q_SIGNALS:
    // A confirmed deletion ended, whichever way.
    void deletionEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeBottomBar();
    void makeAddMenu();
    void showTab();
    void refreshBar();
    // Shows the hint while the table behind the shown tab has no rows, as
    // read on the database queue (hidden when the read fails).
    void refreshHint();
    void tablesChanged(const QSet<QString>& tables);
    void runDeletion(const QSet<SidebarSelection>& items, SidebarTabSelection tab);
    void reportFailure(const QStringList& deleted, const QStringList& notDeleted, const QString& reason);
    void showReport(const QString& title, const QString& details);

    AppContext& m_context;
    FilmRollSidebar* m_filmRolls;
    LibraryList* m_lists[3] = {}; // cameras, lenses, films: the raw values
    QStackedWidget* m_stack;
    NavigationTabGroup* m_tabGroup;
    QWidget* m_hintRow = nullptr;
    // Only the answer to the last question about the hint is shown.
    quint64 m_hintQuestion = 0;
    QLabel* m_hint = nullptr;
    QToolButton* m_addButton = nullptr;
    QMenu* m_addMenu = nullptr;
    SidebarButton* m_deleteButton = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_failureReport;
};
