/*
 * Fills two submenus with checkable film stocks, cameras and lenses, and passes a choice to a
 * binding made with the ids of the photos. The bindings, started from the first photo's values,
 * decide which entry is checked. The lists arrive later, and each arrival empties and refills the
 * submenu concerned. The object is a child of the menu and goes with it.
 */
#include "PhotoMetadataMenu.h"

#include "AppContext.h"
#include "DatabaseQueue.h"
#include "FilmList.h"
#include "LensLabel.h"
#include "MenuText.h"
#include "PhotoSelectionBindings.h"
#include "UserDefaults.h"
#include "ViewSupport.h"

#include <QActionGroup>
#include <QMenu>

namespace {

template <typename Model>
std::optional<Model> modelOf(
    const std::optional<PhotoMetadata>& photo, std::optional<Model> PhotoMetadata::*member)
{
    // No photo and a photo without this model give the same answer, which the menus show as "From
    // Filename".
    return photo ? (*photo).*member : std::nullopt;
}

// Empties a submenu for its choices to be added again, with the action
// groups that held the last ones.
void clearChoices(QMenu* menu)
{
    menu->clear();
    // clear() removes the actions but not the groups, which are children of the menu and would
    // pile up with each refill. Only direct children are taken, so groups of nested menus stay.
    qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
}

} // namespace

PhotoMetadataMenu::PhotoMetadataMenu(AppContext& context, const QList<std::optional<qint64>>& photoIDs,
    const std::optional<PhotoMetadata>& firstPhoto, QMenu* menu)
    : QObject(menu)
    , m_filmBinding(PhotoSelectionBindings::filmStock(
          modelOf(firstPhoto, &PhotoMetadata::filmStock), photoIDs, context.database))
    , m_cameraBinding(PhotoSelectionBindings::camera(
          modelOf(firstPhoto, &PhotoMetadata::camera), photoIDs, context.database))
    , m_lensBinding(
          PhotoSelectionBindings::lens(modelOf(firstPhoto, &PhotoMetadata::lens), photoIDs, context.database))
    , m_filmStockMenu(menu->addMenu(menuText(localized(QStringLiteral("Film Stock")))))
    , m_cameraLensMenu(menu->addMenu(menuText(localized(QStringLiteral("Camera & Lens")))))
    , m_films(new FilmList(context.database, context.defaults.sortFilmBySpeed(), true, this))
    , m_cameras(new QueryBinding<RKCamera::Query>(context.database, {}, this))
    , m_lenses(new QueryBinding<RKLens::Query>(
          context.database, { modelOf(firstPhoto, &PhotoMetadata::camera), true }, this))
{
    connect(m_films, &FilmList::filmsChanged, this, [this] {
        m_filmsArrived = true;
        fillFilmStocks();
    });
    // Cameras and lenses arrive separately, in either order. Both refill the shared submenu, which
    // shows whatever the two lists hold at that moment.
    connect(m_cameras, &QueryBindingBase::resultDelivered, this, [this] {
        m_camerasArrived = true;
        fillCamerasAndLenses();
    });
    connect(m_lenses, &QueryBindingBase::resultDelivered, this, [this] {
        m_lensesArrived = true;
        fillCamerasAndLenses();
    });
    // Until the models arrive, "From Filename" is there to choose.
    fillFilmStocks();
    fillCamerasAndLenses();
    // A QMenu shows no tooltips for its actions unless told to; the lens entries have one.
    m_cameraLensMenu->setToolTipsVisible(true);
}

// Checking the action emits toggled, not triggered. The callers connect to triggered, so marking
// the current choice writes nothing. The group, exclusive by default, keeps one entry checked at a
// time.
QAction* PhotoMetadataMenu::addChoice(QMenu* menu, QActionGroup* group, const QString& text, bool checked)
{
    QAction* action = menu->addAction(menuText(text));
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

void PhotoMetadataMenu::fillFilmStocks()
{
    clearChoices(m_filmStockMenu);
    auto* group = new QActionGroup(m_filmStockMenu);
    const std::optional<RKFilmStock> current = m_filmBinding.get();
    connect(addChoice(m_filmStockMenu, group, localized(QStringLiteral("From Filename")), !current),
        &QAction::triggered, this, [this] { m_filmBinding.set(std::nullopt); });
    const QStringList titles = m_films->titles();
    // The two lists run in parallel: the title at i names the film at i, so films() must be at
    // least as long as titles().
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const RKFilmStock& stock = m_films->films().at(i);
        // The lambda holds its own copy of the stock, since the reference points into a list that
        // may change. An empty current equals no stock, and a current stock missing from the list
        // leaves every entry unchecked.
        connect(addChoice(m_filmStockMenu, group, titles.at(i), current == stock), &QAction::triggered, this,
            [this, stock] { m_filmBinding.set(stock); });
    }
}

void PhotoMetadataMenu::fillCamerasAndLenses()
{
    // Both sections share this submenu, so new lenses rebuild the cameras too, and the other way
    // round.
    clearChoices(m_cameraLensMenu);
    const QString fromFilename = localized(QStringLiteral("From Filename"));

    m_cameraLensMenu->addSection(menuText(localized(QStringLiteral("Camera"))));
    // Each section has its own group; in a common one, checking a lens would uncheck the camera.
    auto* cameras = new QActionGroup(m_cameraLensMenu);
    const std::optional<RKCamera> currentCamera = m_cameraBinding.get();
    connect(addChoice(m_cameraLensMenu, cameras, fromFilename, !currentCamera), &QAction::triggered, this,
        [this] { m_cameraBinding.set(std::nullopt); });
    for (const RKCamera& camera : m_cameras->value()) {
        const QString title = camera.make + QLatin1Char(' ') + camera.model;
        connect(addChoice(m_cameraLensMenu, cameras, title, currentCamera == camera), &QAction::triggered,
            this, [this, camera] { m_cameraBinding.set(camera); });
    }

    m_cameraLensMenu->addSection(menuText(localized(QStringLiteral("Lens"))));
    auto* lenses = new QActionGroup(m_cameraLensMenu);
    // Actions take on the group's enabled state as they join, so this comes before they are added.
    // Without lenses the section's "From Filename" is greyed out too.
    lenses->setEnabled(!m_lenses->value().isEmpty());
    const std::optional<RKLens> currentLens = m_lensBinding.get();
    connect(addChoice(m_cameraLensMenu, lenses, fromFilename, !currentLens), &QAction::triggered, this,
        [this] { m_lensBinding.set(std::nullopt); });
    // As with the cameras, each entry captures a copy, which outlives a change of the list.
    for (const RKLens& lens : m_lenses->value()) {
        connect(addChoice(m_cameraLensMenu, lenses, LensLabel(lens).title(), currentLens == lens),
            &QAction::triggered, this, [this, lens] { m_lensBinding.set(lens); });
    }
    const QString lensHelp = localized(QStringLiteral("The default lens for this roll"));
    // Runs once the group is complete, so "From Filename" gets the help as well, while the camera
    // entries do not.
    for (QAction* action : lenses->actions())
        action->setToolTip(lensHelp);
}
