/*
 * Joins the camera tree to its context menu. The view translates between indexes and selections
 * through the model, and the menu is built from the items it is opened on: none, one or several.
 * The film choices come from m_films, which is replaced when the sort setting changes, so menu
 * entries hold film ids rather than anything inside it. Choosing a film ends in loadFilm, which
 * writes the cameras one by one.
 */
#include "CameraList.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "CameraListModel.h"
#include "DatabaseQueue.h"
#include "FilmList.h"
#include "LibraryTreeView.h"
#include "RollkeepError.h"
#include "UserDefaults.h"
#include "ViewSupport.h"

#include <QActionGroup>
#include <QMenu>

#include <algorithm>

namespace {

bool isCamera(const SidebarSelection& item)
{
    return item.kind() == SidebarSelection::Kind::camera;
}

} // namespace

CameraList::CameraList(AppContext& context, QWidget* parent)
    : LibraryTreeList(context, parent)
    , m_model(new CameraListModel(context.database, this))
{
    auto* view = new LibraryTreeView([this](const QModelIndex& index) { return m_model->selectionAt(index); },
        [this](const SidebarSelection& row) { return m_model->indexOf(row); }, this);
    view->setModel(m_model);
    view->setAccessibleName(QStringLiteral("Cameras"));
    setView(view);
    makeFilmList();
    // FilmList is given the setting when it is built, so a change of the setting means building a
    // new one.
    connect(&context.defaults, &UserDefaults::sortFilmBySpeedChanged, this, &CameraList::makeFilmList);
}

void CameraList::makeFilmList()
{
    // Null on the first call, from the constructor, where delete does nothing.
    delete m_films;
    m_films = new FilmList(context().database, context().defaults.sortFilmBySpeed(), false, this);
}

QString CameraList::deleteTitle(const QList<SidebarSelection>& items)
{
    // One item that is no camera is enough for the neutral word: a camera and a lens give "Items",
    // a single lens "Item".
    const bool cameras = std::all_of(items.cbegin(), items.cend(), isCamera);
    QString word;
    if (items.size() == 1)
        word = cameras ? QStringLiteral("Camera") : QStringLiteral("Item");
    else
        word = cameras ? QStringLiteral("Cameras") : QStringLiteral("Items");
    return localized(QStringLiteral("Delete %1…")).arg(word);
}

void CameraList::addEntries(QMenu* menu, const QList<SidebarSelection>& items)
{
    if (items.isEmpty()) {
        connect(menu->addAction(localized(QStringLiteral("New Camera…"))), &QAction::triggered,
            &context().activity, &ActivityManager::createCamera);
        return;
    }
    if (items.size() == 1)
        addEditEntry(menu, items.first());
    connect(menu->addAction(localized(QStringLiteral("New Lens…"))), &QAction::triggered, &context().activity,
        &ActivityManager::createLens);
    addLoadedFilmMenu(menu, items);
    menu->addSeparator();
    QAction* remove = addDeleteEntry(menu, deleteTitle(items), items);
    if (items.size() > 1)
        remove->setEnabled(!selection().isEmpty());
}

void CameraList::addLoadedFilmMenu(QMenu* menu, const QList<SidebarSelection>& items)
{
    QMenu* films = menu->addMenu(localized(QStringLiteral("Loaded Film")));
    films->setEnabled(std::all_of(items.cbegin(), items.cend(), isCamera));

    // The first camera alone decides the tick. With two cameras, the first holding film 7 and the
    // second none, film 7 is ticked, yet a choice goes to both.
    std::optional<qint64> current;
    for (const SidebarSelection& item : items) {
        if (isCamera(item)) {
            current = item.cameraRecord()->loadedFilmID;
            break;
        }
    }
    auto* group = new QActionGroup(films);
    const auto addChoice = [&](const QString& title, std::optional<qint64> filmID) {
        QAction* choice = films->addAction(title);
        choice->setCheckable(true);
        // Two empty optionals compare equal, so "None" is ticked for a camera without film.
        choice->setChecked(current == filmID);
        group->addAction(choice);
        // The items and the film id are copied, because the action fires after this method has
        // returned.
        connect(choice, &QAction::triggered, this, [this, items, filmID] { loadFilm(items, filmID); });
    };
    addChoice(localized(QStringLiteral("None")), std::nullopt);
    films->addSeparator();
    // Titles and films run in parallel: a row of one names the same row of the other.
    const QStringList titles = m_films->titles();
    const QList<RKFilmStock>& stocks = m_films->films();
    for (qsizetype row = 0; row < stocks.size(); ++row)
        addChoice(titles.value(row), stocks[row].id);
}

void CameraList::loadFilm(const QList<SidebarSelection>& items, std::optional<qint64> filmID)
{
    for (const SidebarSelection& item : items) {
        if (!isCamera(item))
            continue;
        try {
            item.cameraRecord()->load(filmID, context().database);
        } catch (const RollkeepError&) {
            // A camera that cannot be written keeps its film; the others go on.
        }
    }
}
