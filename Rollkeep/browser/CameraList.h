#pragma once

#include "LibraryTreeList.h"

#include <optional>

class CameraListModel;
class FilmList;

// The list of the Cameras tab: the cameras by make, each unfolding to the
// lenses linked to it, with a badge on a camera that has film loaded. Its
// context menu offers "New Camera…" on the empty part of the list; for one
// row "Edit…", "New Lens…", "Loaded Film" and the delete entry; for several
// rows the same without "Edit…". "Loaded Film" (only for cameras) loads the
// chosen film stock into every camera of the items, each in a write of its
// own.
class CameraList : public LibraryTreeList
{
    Q_OBJECT

public:
    explicit CameraList(AppContext& context, QWidget* parent = nullptr);

    CameraListModel* model() const { return m_model; }

    // "Delete Camera…", "Delete Items…", …
    static QString deleteTitle(const QList<SidebarSelection>& items);
    // Loads the film (none for "None") into each camera among the items, in
    // turn; a camera that cannot be written is skipped.
    void loadFilm(const QList<SidebarSelection>& items, std::optional<qint64> filmID);

protected:
    void addEntries(QMenu* menu, const QList<SidebarSelection>& items) override;

private:
    void addLoadedFilmMenu(QMenu* menu, const QList<SidebarSelection>& items);
    void makeFilmList();

    CameraListModel* m_model;
    // The choices of "Loaded Film", in the order of the sortFilmBySpeed setting.
    FilmList* m_films = nullptr;
};
