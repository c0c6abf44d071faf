#include "CustomsManager.h"

#include "CustomsManagerLog.h"
#include "Database.h"

#include <utility>

namespace {

// Old identifier in the backup -> identifier of the stored row.
using IdentifierMap = std::map<qint64, qint64>;

bool sameModel(const RKCamera& stored, const RKCamera& imported)
{
    return stored.make == imported.make && stored.model == imported.model;
}

bool sameModel(const RKLens& stored, const RKLens& imported)
{
    return stored.make == imported.make && stored.model == imported.model;
}

bool sameModel(const RKFilmStock& stored, const RKFilmStock& imported)
{
    return stored.manufacturer == imported.manufacturer && stored.name == imported.name
        && stored.speed == imported.speed;
}

// Stores one record and notes, for a record that came with an identifier,
// under which identifier it now lives.
template <typename Record> void store(Database& database, Record record, IdentifierMap& identifiers)
{
    const std::optional<qint64> original = record.id;
    if (original) {
        const std::optional<Record> existing = Record::fetchOne(database, original);
        if (!existing || sameModel(*existing, record)) {
            record.save(database);
            identifiers[*original] = *original;
            return;
        }
        // The identifier belongs to another model: that row is the user's.
        record.id.reset();
    }
    record.insert(database);
    if (original)
        identifiers[*original] = database.lastInsertRowId();
}

std::optional<qint64> mapped(const IdentifierMap& identifiers, std::optional<qint64> id)
{
    if (!id)
        return id;
    const auto found = identifiers.find(*id);
    return found == identifiers.end() ? id : std::optional<qint64>(found->second);
}

bool leftOut(const CustomsManager::ImportList::Choices& choices, qint64 id)
{
    return !CustomsManager::ImportList::includes(choices, id);
}

} // namespace

void CustomsManager::importModels(Database& database, const ImportList& importList) const
{
    qCInfo(lcCustomsManager, "Beginning model import into database: %lld cameras, %lld lenses, %lld film stocks",
           static_cast<long long>(cameras.size()), static_cast<long long>(lenses.size()),
           static_cast<long long>(filmStocks.size()));

    IdentifierMap filmStockIDs;
    for (const RKFilmStock& filmStock : filmStocks) {
        if (ImportList::includes(importList.filmStocks(), filmStock.id))
            store(database, filmStock, filmStockIDs);
    }
    IdentifierMap cameraIDs;
    for (RKCamera camera : cameras) {
        if (!ImportList::includes(importList.cameras(), camera.id))
            continue;
        camera.loadedFilmID = mapped(filmStockIDs, camera.loadedFilmID);
        store(database, camera, cameraIDs);
    }
    IdentifierMap lensIDs;
    for (const RKLens& lens : lenses) {
        if (ImportList::includes(importList.lenses(), lens.id))
            store(database, lens, lensIDs);
    }
    for (const CameraLens& pairing : cameraLenses) {
        // A pairing naming a model left out could only link someone else's.
        if (leftOut(importList.cameras(), pairing.cameraID) || leftOut(importList.lenses(), pairing.lensID))
            continue;
        CameraLens link;
        link.cameraID = *mapped(cameraIDs, pairing.cameraID);
        link.lensID = *mapped(lensIDs, pairing.lensID);
        link.save(database);
    }
}

CustomsManager::ImportList::ImportList(bool importByDefault, QObject* parent)
    : QObject(parent)
    , m_importByDefault(importByDefault)
{
}

void CustomsManager::ImportList::setCameras(Choices choices)
{
    if (choices == m_cameras)
        return;
    m_cameras = std::move(choices);
    Q_EMIT camerasChanged();
}

void CustomsManager::ImportList::setLenses(Choices choices)
{
    if (choices == m_lenses)
        return;
    m_lenses = std::move(choices);
    Q_EMIT lensesChanged();
}

void CustomsManager::ImportList::setFilmStocks(Choices choices)
{
    if (choices == m_filmStocks)
        return;
    m_filmStocks = std::move(choices);
    Q_EMIT filmStocksChanged();
}

bool CustomsManager::ImportList::includes(const Choices& choices, const std::optional<qint64>& id)
{
    const auto found = choices.find(id);
    return found == choices.end() || found->second;
}
