#include "PhotoMetadataMenu.h"

#include "AppContext.h"
#include "DatabaseQueue.h"
#include "FilmLabel.h"
#include "LensLabel.h"
#include "MenuText.h"
#include "ObservedQueries.h"
#include "PhotoSelectionBindings.h"
#include "RollkeepError.h"
#include "UserDefaults.h"
#include "ViewSupport.h"

#include <QActionGroup>
#include <QMenu>

struct PhotoMetadataMenu::Choices
{
    QList<PhotoMetadata> photos;
    QList<RKFilmStock> filmStocks;
    QList<RKCamera> cameras;
    QList<RKLens> lenses;
};

PhotoMetadataMenu::PhotoMetadataMenu(AppContext& context, const QList<qint64>& photoIDs, QMenu* menu)
    : QObject(menu)
    , m_context(context)
    , m_filmStockMenu(menu->addMenu(menuText(localized(QStringLiteral("Film Stock")))))
    , m_cameraLensMenu(menu->addMenu(menuText(localized(QStringLiteral("Camera & Lens")))))
{
    Choices choices;
    try {
        choices = read(photoIDs);
    } catch (const RollkeepError&) {
        // Nothing to offer but "From Filename"; a choice then writes nothing.
    }
    fill(choices);
}

PhotoMetadataMenu::Choices PhotoMetadataMenu::read(const QList<qint64>& photoIDs) const
{
    const bool sortFilmBySpeed = m_context.defaults.sortFilmBySpeed();
    return m_context.database.read([&](Database& database) {
        Choices choices;
        PhotoMetadata::MetadataListQuery photos;
        for (qint64 id : photoIDs)
            photos.photoIDs.insert(id);
        choices.photos = photos.fetch(database);
        choices.filmStocks = RKFilmStock::Query { sortFilmBySpeed, true }.fetch(database);
        choices.cameras = RKCamera::Query {}.fetch(database);
        const std::optional<RKCamera> camera
            = choices.photos.isEmpty() ? std::nullopt : choices.photos.first().camera;
        choices.lenses = RKLens::Query { camera, true }.fetch(database);
        return choices;
    });
}

QAction* PhotoMetadataMenu::addChoice(QMenu* menu, QActionGroup* group, const QString& text, bool checked)
{
    QAction* action = menu->addAction(menuText(text));
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

void PhotoMetadataMenu::fill(const Choices& choices)
{
    m_photos = choices.photos;
    const PhotoMetadata* first = m_photos.isEmpty() ? nullptr : &m_photos.first();
    const QString fromFilename = localized(QStringLiteral("From Filename"));
    DatabaseQueue& queue = m_context.database;

    auto* films = new QActionGroup(m_filmStockMenu);
    const auto filmBinding = PhotoSelectionBindings::filmStock(m_photos, queue);
    const std::optional<RKFilmStock> currentFilm = filmBinding.get();
    connect(addChoice(m_filmStockMenu, films, fromFilename, !currentFilm), &QAction::triggered, this,
        [filmBinding] { filmBinding.set(std::nullopt); });
    for (const RKFilmStock& stock : choices.filmStocks) {
        const QString title = FilmLabel(stock, QStringLiteral("film"), true).title();
        connect(addChoice(m_filmStockMenu, films, title, currentFilm == stock), &QAction::triggered, this,
            [filmBinding, stock] { filmBinding.set(stock); });
    }

    m_cameraLensMenu->addSection(menuText(localized(QStringLiteral("Camera"))));
    auto* cameras = new QActionGroup(m_cameraLensMenu);
    const auto cameraBinding = PhotoSelectionBindings::camera(m_photos, queue);
    const std::optional<RKCamera> currentCamera = first ? first->camera : std::nullopt;
    connect(addChoice(m_cameraLensMenu, cameras, fromFilename, !currentCamera), &QAction::triggered, this,
        [cameraBinding] { cameraBinding.set(std::nullopt); });
    for (const RKCamera& camera : choices.cameras) {
        const QString title = camera.make + QLatin1Char(' ') + camera.model;
        connect(addChoice(m_cameraLensMenu, cameras, title, currentCamera == camera), &QAction::triggered,
            this, [cameraBinding, camera] { cameraBinding.set(camera); });
    }

    m_cameraLensMenu->addSection(menuText(localized(QStringLiteral("Lens"))));
    auto* lenses = new QActionGroup(m_cameraLensMenu);
    lenses->setEnabled(!choices.lenses.isEmpty());
    const auto lensBinding = PhotoSelectionBindings::lens(m_photos, queue);
    const std::optional<RKLens> currentLens = first ? first->lens : std::nullopt;
    connect(addChoice(m_cameraLensMenu, lenses, fromFilename, !currentLens), &QAction::triggered, this,
        [lensBinding] { lensBinding.set(std::nullopt); });
    for (const RKLens& lens : choices.lenses) {
        connect(addChoice(m_cameraLensMenu, lenses, LensLabel(lens).title(), currentLens == lens),
            &QAction::triggered, this, [lensBinding, lens] { lensBinding.set(lens); });
    }
    const QString lensHelp = localized(QStringLiteral("The default lens for this roll"));
    for (QAction* action : lenses->actions())
        action->setToolTip(lensHelp);
    m_cameraLensMenu->setToolTipsVisible(true);
}
