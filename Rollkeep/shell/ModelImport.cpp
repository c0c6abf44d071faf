#include "ModelImport.h"

#include "CustomsManagerLog.h"
#include "Database.h"
#include "FilmProcess.h"
#include "ModelImportProgress.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <map>
#include <vector>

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

size_t identityHash(const RKCamera& camera)
{
    return qHashMulti(QHashSeed::globalSeed(), camera.make, camera.model);
}

size_t identityHash(const RKLens& lens)
{
    return qHashMulti(QHashSeed::globalSeed(), lens.make, lens.model);
}

size_t identityHash(const RKFilmStock& stock)
{
    return qHashMulti(QHashSeed::globalSeed(), stock.manufacturer, stock.name, stock.speed);
}

// Equal for records equal in every stored field but the identifier.
template <typename Record> size_t fieldsHash(Record record)
{
    record.id.reset();
    return qHash(record, QHashSeed::globalSeed());
}

// The catalogue's rows of one table as this import goes along: those it
// found, those it inserted, and which of them a record of the backup has
// become. Two records of one backup never become one row. Every look-up
// goes through an index, so that an import takes time in proportion to the
// rows and records it meets, however many share a make and model.
template <typename Record> class Rows {
public:
    explicit Rows(Database& database)
        : m_rows(Record::fetchAll(database))
    {
        for (qsizetype index = 0; index < m_rows.size(); ++index) {
            this->index(index);
            m_unclaimedByFields[fieldsHash(m_rows[index])].push_back(index);
        }
    }

    bool inserted(qint64 id) const { return m_inserted.contains(id); }

    // The row under this identifier, unless a record already became it.
    const Record* unclaimedRow(qint64 id) const
    {
        const auto found = m_byId.constFind(id);
        return found == m_byId.cend() || m_claimed.contains(id) ? nullptr : &m_rows[*found];
    }

    // The first row of the record's identity, claimed or not.
    const Record* sameIdentityRow(const Record& record) const
    {
        const auto bucket = m_byIdentity.constFind(identityHash(record));
        if (bucket == m_byIdentity.cend())
            return nullptr;
        for (const qsizetype index : *bucket) {
            if (sameIdentity(m_rows[index], record))
                return &m_rows[index];
        }
        return nullptr;
    }

    // The first unclaimed row equal to the record in every stored field.
    const Record* unclaimedEqual(const Record& record)
    {
        const auto bucket = m_unclaimedByFields.find(fieldsHash(record));
        if (bucket == m_unclaimedByFields.end())
            return nullptr;
        std::deque<qsizetype>& candidates = *bucket;
        // Rows claimed since leave the front as they are met, each once.
        while (!candidates.empty() && m_claimed.contains(*m_rows[candidates.front()].id))
            candidates.pop_front();
        for (const qsizetype index : candidates) {
            if (!m_claimed.contains(*m_rows[index].id) && sameFields(m_rows[index], record))
                return &m_rows[index];
        }
        return nullptr;
    }

    qint64 claim(qint64 id)
    {
        m_claimed.insert(id);
        return id;
    }

    bool taken(qint64 id) const { return m_byId.contains(id); }

    // The row of the record's identifier takes its values; its identity is
    // the same.
    void replace(const Record& record) { m_rows[m_byId.value(*record.id)] = record; }

    void add(const Record& record)
    {
        m_rows.append(record);
        index(m_rows.size() - 1);
        m_inserted.insert(*record.id);
        m_claimed.insert(*record.id);
    }

private:
    void index(qsizetype index)
    {
        m_byId.insert(*m_rows[index].id, index);
        m_byIdentity[identityHash(m_rows[index])].push_back(index);
    }

    QList<Record> m_rows;
    QHash<qint64, qsizetype> m_byId;
    // Buckets of rows by hash, in the rows' order; a bucket may hold rows
    // of another identity or other fields, which the look-ups pass over.
    QHash<size_t, std::vector<qsizetype>> m_byIdentity;
    QHash<size_t, std::deque<qsizetype>> m_unclaimedByFields;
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
        if (const Record* row = rows.sameIdentityRow(record))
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
IdentifierMap placeProcesses(Database& database, const QList<FilmProcess>& processes, ModelImportProgress& progress)
{
    QHash<QString, qint64> byName;
    QSet<qint64> taken;
    for (const FilmProcess& row : FilmProcess::fetchAll(database)) {
        // Of two rows of one name, the first is the name's.
        if (!byName.contains(row.process))
            byName.insert(row.process, *row.id);
        taken.insert(*row.id);
    }
    IdentifierMap identifiers;
    for (const FilmProcess& process : processes) {
        progress.advance();
        const auto named = byName.constFind(process.process);
        qint64 stored = 0;
        if (named != byName.cend()) {
            stored = *named;
        } else {
            FilmProcess added = process;
            if (added.id && taken.contains(*added.id))
                added.id.reset();
            // Only the program's own processes are built in.
            added.isDefault = false;
            added.insert(database);
            if (!added.id)
                added.id = database.lastInsertRowId();
            byName.insert(added.process, *added.id);
            taken.insert(*added.id);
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
         ExistingModels existing, ModelImportProgress& progress)
{
    progress.setTotal(backup.filmProcesses.size() + backup.filmStocks.size() + backup.cameras.size()
                      + backup.lenses.size() + backup.cameraLenses.size());
    QSet<qint64> builtInProcesses;
    for (const FilmProcess& process : FilmProcess::fetchAll(database, QStringLiteral("WHERE \"t\".\"isDefault\"")))
        builtInProcesses.insert(*process.id);
    const IdentifierMap processIDs = placeProcesses(database, backup.filmProcesses, progress);

    Rows<RKFilmStock> filmStocks(database);
    IdentifierMap filmStockIDs;
    for (const RKFilmStock& filmStock : backup.filmStocks) {
        progress.advance();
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
        progress.advance();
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
        progress.advance();
        if (!CustomsManager::ImportList::includes(importList.lenses(), lens.id))
            continue;
        const qint64 stored = place(database, lenses, lens, existing, [](RKLens&, const RKLens*) {});
        if (lens.id)
            lensIDs[*lens.id] = stored;
    }

    for (const CameraLens& pairing : backup.cameraLenses) {
        progress.advance();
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
