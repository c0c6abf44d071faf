#include "ModelImport.h"

#include "CustomsManagerLog.h"
#include "Database.h"
#include "FilmProcess.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace ModelImport {

namespace {

// Identifier in the backup -> identifier of the catalogue row it became.
using IdentifierMap = std::map<qint64, qint64>;

bool sameIdentity(const RKCamera& a, const RKCamera& b)
{
    return a.make == b.make && a.model == b.model;
}

bool sameIdentity(const RKLens& a, const RKLens& b)
{
    return a.make == b.make && a.model == b.model;
}

bool sameIdentity(const RKFilmStock& a, const RKFilmStock& b)
{
    return a.manufacturer == b.manufacturer && a.name == b.name && a.speed == b.speed;
}

bool differWhereBothSet(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && *a != *b;
}

bool contradict(const RKCamera& a, const RKCamera& b)
{
    return differWhereBothSet(a.serialNumber, b.serialNumber) || differWhereBothSet(a.customName, b.customName);
}

bool contradict(const RKLens& a, const RKLens& b)
{
    return differWhereBothSet(a.serialNumber, b.serialNumber) || differWhereBothSet(a.customName, b.customName);
}

bool contradict(const RKFilmStock& a, const RKFilmStock& b)
{
    return differWhereBothSet(a.customName, b.customName);
}

template <typename Record> bool sameFields(const Record& row, Record record)
{
    record.id = row.id;
    return record == row;
}

// "Kodak Portra 400": the identity of a film stock.
QString described(const RKFilmStock& stock)
{
    return stock.description() + u' ' + QString::number(stock.speed);
}

std::optional<qint64> mapped(const IdentifierMap& identifiers, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    const auto found = identifiers.find(*id);
    return found == identifiers.end() ? std::nullopt : std::optional<qint64>(found->second);
}

// The catalogue's rows of one table as this import goes along: those it
// found, those it inserted, and which of them a record of the backup has
// become. Two records of one backup never become one row.
template <typename Record> class Rows {
public:
    explicit Rows(Database& database)
        : m_rows(Record::fetchAll(database))
    {
    }

    bool inserted(qint64 id) const { return m_inserted.contains(id); }

    // The row under this identifier, unless a record already became it.
    const Record* unclaimedRow(qint64 id) const
    {
        return find([&](const Record& row) { return row.id == id && !m_claimed.contains(*row.id); });
    }

    // An unclaimed row equal to the record in every stored field.
    const Record* unclaimedEqual(const Record& record) const
    {
        return find([&](const Record& row) { return !m_claimed.contains(*row.id) && sameFields(row, record); });
    }

    qint64 claim(qint64 id)
    {
        m_claimed.insert(id);
        return id;
    }

    bool taken(qint64 id) const
    {
        return find([id](const Record& row) { return row.id == id; }) != nullptr;
    }

    template <typename Predicate> const Record* find(Predicate predicate) const
    {
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), predicate);
        return found == m_rows.cend() ? nullptr : &*found;
    }

    void replace(const Record& record)
    {
        for (Record& row : m_rows)
            if (row.id == record.id)
                row = record;
    }

    void add(const Record& record)
    {
        m_rows.append(record);
        m_inserted.insert(*record.id);
        m_claimed.insert(*record.id);
    }

private:
    QList<Record> m_rows;
    QSet<qint64> m_inserted;
    QSet<qint64> m_claimed;
};

// Places one record (see the header) and gives the identifier of its row.
// `resolve(record, row)` sets the record's references for the row it is
// about to be written to: the row being updated, or none for a new row.
template <typename Record, typename Resolve>
qint64 place(Database& database, Rows<Record>& rows, Record record, ExistingModels existing, Resolve resolve)
{
    const std::optional<qint64> original = record.id;
    if (existing == ExistingModels::keep) {
        if (const Record* row = rows.find([&](const Record& r) { return sameIdentity(r, record); }))
            return *row->id;
    } else if (original) {
        const Record* row = rows.unclaimedRow(*original);
        if (row && sameIdentity(*row, record) && !contradict(*row, record)) {
            resolve(record, row);
            record.save(database);
            rows.replace(record);
            return rows.claim(*original);
        }
    }
    resolve(record, static_cast<const Record*>(nullptr));
    if (existing == ExistingModels::update) {
        if (const Record* row = rows.unclaimedEqual(record))
            return rows.claim(*row->id);
    }
    if (original && rows.taken(*original))
        record.id.reset();
    record.insert(database);
    if (!record.id)
        record.id = database.lastInsertRowId();
    rows.add(record);
    return *record.id;
}

// Every film process of the backup becomes the catalogue's process of the
// same name, or a new one (under its identifier when that is free); no
// process of the catalogue changes. Gives what each identifier of the
// backup became.
IdentifierMap placeProcesses(Database& database, const QList<FilmProcess>& processes)
{
    QList<FilmProcess> rows = FilmProcess::fetchAll(database);
    IdentifierMap identifiers;
    for (const FilmProcess& process : processes) {
        const auto sameName = std::find_if(rows.cbegin(), rows.cend(),
                                           [&](const FilmProcess& row) { return row.process == process.process; });
        qint64 stored = 0;
        if (sameName != rows.cend()) {
            stored = *sameName->id;
        } else {
            FilmProcess added = process;
            const bool taken = std::any_of(rows.cbegin(), rows.cend(),
                                           [&](const FilmProcess& row) { return row.id == process.id; });
            if (taken)
                added.id.reset();
            // Only the program's own processes are built in.
            added.isDefault = false;
            added.insert(database);
            if (!added.id)
                added.id = database.lastInsertRowId();
            rows.append(added);
            stored = *added.id;
        }
        if (process.id)
            identifiers[*process.id] = stored;
    }
    return identifiers;
}

bool leftOut(const CustomsManager::ImportList::Choices& choices, qint64 id)
{
    return !CustomsManager::ImportList::includes(choices, id);
}

} // namespace

void run(const CustomsManager& backup, Database& database, const CustomsManager::ImportList& importList,
         ExistingModels existing)
{
    QSet<qint64> builtInProcesses;
    for (const FilmProcess& process : FilmProcess::fetchAll(database, QStringLiteral("WHERE \"t\".\"isDefault\"")))
        builtInProcesses.insert(*process.id);
    const IdentifierMap processIDs = placeProcesses(database, backup.filmProcesses);

    Rows<RKFilmStock> filmStocks(database);
    IdentifierMap filmStockIDs;
    for (const RKFilmStock& filmStock : backup.filmStocks) {
        if (!CustomsManager::ImportList::includes(importList.filmStocks(), filmStock.id))
            continue;
        const qint64 stored = place(database, filmStocks, filmStock, existing,
                                    [&](RKFilmStock& record, const RKFilmStock* row) {
            // The backup's own processes say what its identifiers stand for.
            if (const std::optional<qint64> process = mapped(processIDs, record.filmProcessID)) {
                record.filmProcessID = *process;
                return;
            }
            if (builtInProcesses.contains(record.filmProcessID))
                return;
            qCWarning(lcCustomsManager, "Film stock %s names film process %lld, which is neither a built-in process "
                                        "nor one of the backup's; %s",
                      qUtf8Printable(described(record)), static_cast<long long>(record.filmProcessID),
                      row ? "its stored process is kept" : "it gets the first built-in process");
            record.filmProcessID = row ? row->filmProcessID : FilmProcess::blackWhite().id.value_or(1);
        });
        if (filmStock.id)
            filmStockIDs[*filmStock.id] = stored;
    }

    Rows<RKCamera> cameras(database);
    IdentifierMap cameraIDs;
    for (const RKCamera& camera : backup.cameras) {
        if (!CustomsManager::ImportList::includes(importList.cameras(), camera.id))
            continue;
        const qint64 stored = place(database, cameras, camera, existing, [&](RKCamera& record, const RKCamera* row) {
            if (!record.loadedFilmID)
                return;
            const std::optional<qint64> film = mapped(filmStockIDs, record.loadedFilmID);
            if (film) {
                record.loadedFilmID = film;
                return;
            }
            qCWarning(lcCustomsManager, "Camera %s is loaded with film stock %lld, which is not among the imported "
                                        "film stocks; %s",
                      qUtf8Printable(record.description()), static_cast<long long>(*record.loadedFilmID),
                      row ? "its stored loaded film is kept" : "it is left unloaded");
            record.loadedFilmID = row ? row->loadedFilmID : std::nullopt;
        });
        if (camera.id)
            cameraIDs[*camera.id] = stored;
    }

    Rows<RKLens> lenses(database);
    IdentifierMap lensIDs;
    for (const RKLens& lens : backup.lenses) {
        if (!CustomsManager::ImportList::includes(importList.lenses(), lens.id))
            continue;
        const qint64 stored = place(database, lenses, lens, existing, [](RKLens&, const RKLens*) {});
        if (lens.id)
            lensIDs[*lens.id] = stored;
    }

    for (const CameraLens& pairing : backup.cameraLenses) {
        // A pairing naming a model left out could only link someone else's.
        if (leftOut(importList.cameras(), pairing.cameraID) || leftOut(importList.lenses(), pairing.lensID))
            continue;
        const std::optional<qint64> camera = mapped(cameraIDs, pairing.cameraID);
        const std::optional<qint64> lens = mapped(lensIDs, pairing.lensID);
        if (!camera || !lens) {
            qCWarning(lcCustomsManager, "The pairing of camera %lld with lens %lld names a model the backup does not "
                                        "hold; it is left out",
                      static_cast<long long>(pairing.cameraID), static_cast<long long>(pairing.lensID));
            continue;
        }
        // The lenses of the user's own cameras are the user's to choose.
        if (existing == ExistingModels::keep && !cameras.inserted(*camera))
            continue;
        CameraLens{*camera, *lens}.save(database);
    }
}

} // namespace ModelImport
