#pragma once

#include <QWidget>

#include <optional>

class FilmRollListModel;
class PhotoImporterViewModifier;
class QTreeView;
struct AppContext;

// The Film Rolls list of the library sidebar: every roll, under
// "Collections" and "Folders". Its selection is the activity manager's
// selected roll, both ways: choosing a row selects that roll for the whole
// window, and a roll selected elsewhere is highlighted here (nothing is
// highlighted while the selected roll is not listed). Files and folders
// dropped on it are imported, with an accent border while a drag hovers.
class FilmRollSidebar : public QWidget
{
    Q_OBJECT

public:
    FilmRollSidebar(AppContext& context, QWidget* parent = nullptr);

    QTreeView* view() const { return m_view; }
    FilmRollListModel* model() const { return m_model; }
    PhotoImporterViewModifier* importer() const { return m_importer; }

private:
    void showSelectedRoll();
    void selectionChanged();

    AppContext& m_context;
    FilmRollListModel* m_model;
    QTreeView* m_view;
    PhotoImporterViewModifier* m_importer;
    // Set while the selection changes for a reason other than the user:
    // the activity manager's selection being shown, or rows changing.
    bool m_following = false;
};
