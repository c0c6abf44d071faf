#pragma once

#include "Binding.h"
#include "ObservedQueries.h"
#include "PhotoMetadata.h"
#include "QueryBinding.h"

#include <QList>
#include <QObject>

struct AppContext;
class FilmList;
class QAction;
class QActionGroup;
class QMenu;

// The photo menu inside the photo table's context menu: for the photos it
// is made for, a "Film Stock" submenu and a "Camera & Lens" submenu whose
// choices set these models on all of the photos at once (the editors'
// selection bindings write them). Each shows "From Filename" (no model of
// the photo's own) and the catalogue's models in the pickers' orders, with
// the first photo's model checked; the lenses offered are those of the first
// photo's camera, and without any the lens choices are disabled.
//
// The menu is made from the photos' ids and the first photo as the caller
// shows it (the photo table's first row of them): nothing is read for the
// photos, however many. The models are observed queries, as the pickers hold
// them: read off the GUI thread, each submenu takes its models when they
// arrive and again when the catalogue's models change, even while it is open;
// until then it offers "From Filename" alone.
class PhotoMetadataMenu : public QObject
{
    Q_OBJECT

public:
    // Adds the two submenus to `menu`, which becomes the parent. No first
    // photo: no model is checked but "From Filename".
    PhotoMetadataMenu(AppContext& context, const QList<std::optional<qint64>>& photoIDs,
        const std::optional<PhotoMetadata>& firstPhoto, QMenu* menu);

    QMenu* filmStockMenu() const { return m_filmStockMenu; }
    QMenu* cameraLensMenu() const { return m_cameraLensMenu; }
    // Whether every list of models has arrived (for tests and benchmarks).
    bool isFilled() const { return m_filmsArrived && m_camerasArrived && m_lensesArrived; }

private:
    void fillFilmStocks();
    void fillCamerasAndLenses();
    QAction* addChoice(QMenu* menu, QActionGroup* group, const QString& text, bool checked);

    const Binding<std::optional<RKFilmStock>> m_filmBinding;
    const Binding<std::optional<RKCamera>> m_cameraBinding;
    const Binding<std::optional<RKLens>> m_lensBinding;
    QMenu* m_filmStockMenu;
    QMenu* m_cameraLensMenu;
    FilmList* m_films;
    QueryBinding<RKCamera::Query>* m_cameras;
    QueryBinding<RKLens::Query>* m_lenses;
    bool m_filmsArrived = false;
    bool m_camerasArrived = false;
    bool m_lensesArrived = false;
};
