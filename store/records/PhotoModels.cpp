/*
 * Reads the camera, lens and film stock rows that a batch of photos needs into hashes, then
 * answers lookups for single photos from memory. A caller first notes the ids of its photos in a
 * Wanted, passes that to load(), and then asks the result for models. An id that was not noted may
 * be missing from the hashes, so noting has to be complete before loading. filmProcess() comes
 * last, as it works from the film stock found before it.
 */
#include "PhotoModels.h"

#include "Database.h"
#include "TableRecord.h"

namespace {

// The search terms of the stored views' "cameraSearch", "lensSearch" and
// "filmStockSearch", computed by SQLite so that numbers become text as
// there.
const QString modelSearchTerm = QStringLiteral("coalesce(\"t\".\"customName\", \"t\".\"make\" || \"t\".\"model\")");
const QString filmStockSearchTerm
    = QStringLiteral("coalesce(\"t\".\"customName\", \"t\".\"name\" || \"t\".\"speed\")");

} // namespace

void PhotoModels::Wanted::Kind::note(std::optional<qint64> id)
{
    // One absent id is enough to switch the whole kind to matching by name: ids 3 and 7 and one
    // photo without an id make load() read the full table.
    if (id)
        ids.insert(*id);
    else
        byName = true;
}

void PhotoModels::Wanted::note(std::optional<qint64> cameraID, std::optional<qint64> lensID,
    std::optional<qint64> filmStockID)
{
    m_cameras.note(cameraID);
    m_lenses.note(lensID);
    m_filmStocks.note(filmStockID);
}

template <typename R>
void PhotoModels::Models<R>::load(Database& database, const QString& searchTerm, const Wanted::Kind& wanted)
{
    // A name is matched among every model of its kind; ids alone need only
    // their own rows, which is all a roll's photos usually ask for.
    if (!wanted.byName && wanted.ids.isEmpty())
        return;
    // The search term is selected after the record's own columns, so its index equals their count:
    // 7 for RKCamera, whose columns take 0 to 6.
    const int termAt = int(R::columnNames().size());
    // Built once: each kind always has the same search term.
    static const QString every = QStringLiteral("SELECT %1, %2 FROM \"%3\" AS \"t\"")
                                     .arg(TableRecord::selection<R>(QStringLiteral("t")), searchTerm,
                                          R::databaseTableName());
    // The ids travel as one JSON array in one bound value, so the statement text is the same for
    // any number of ids.
    static const QString chosen = QStringLiteral("SELECT %1 FROM \"%2\" AS \"t\" WHERE \"t\".\"id\" IN "
                                                 "(SELECT value FROM json_each(?))")
                                      .arg(TableRecord::selection<R>(QStringLiteral("t")), R::databaseTableName());
    QVariantList values;
    if (!wanted.byName) {
        QStringList ids;
        for (qint64 id : wanted.ids)
            ids << QString::number(id);
        // Ids 3 and 7 become "[3,7]", in whatever order the set yields them, which does not matter
        // to IN.
        values << QStringLiteral("[%1]").arg(ids.join(u','));
    }
    database.forEachRow(wanted.byName ? every : chosen, values, [&](const SqlStatement& row) {
        R record = R::fromRow(row, 0);
        // The term column exists only in the statement that reads every row; the one for chosen
        // ids ends with the record's columns.
        if (wanted.byName)
            names.add(*record.id, row.text(termAt));
        byID.insert(*record.id, std::move(record));
    });
}

template <typename R>
std::optional<R> PhotoModels::Models<R>::find(std::optional<qint64> chosenID, const QString& filename) const
{
    // A chosen id whose row is missing does not fall back to the file name.
    const std::optional<qint64> id = chosenID ? chosenID : names.bestMatch(filename);
    if (!id)
        return std::nullopt;
    const auto found = byID.constFind(*id);
    if (found == byID.cend())
        return std::nullopt;
    return found.value();
}

PhotoModels PhotoModels::load(Database& database, const Wanted& wanted)
{
    PhotoModels models;
    models.m_cameras.load(database, modelSearchTerm, wanted.m_cameras);
    models.m_lenses.load(database, modelSearchTerm, wanted.m_lenses);
    models.m_filmStocks.load(database, filmStockSearchTerm, wanted.m_filmStocks);
    // Processes are read whole, since a Wanted holds no process ids: they become known through the
    // film stocks.
    for (FilmProcess& process : FilmProcess::fetchAll(database))
        models.m_processes.insert(*process.id, std::move(process));
    return models;
}

std::optional<RKCamera> PhotoModels::camera(std::optional<qint64> chosenID, const QString& filename) const
{
    return m_cameras.find(chosenID, filename);
}

std::optional<RKLens> PhotoModels::lens(std::optional<qint64> chosenID, const QString& filename) const
{
    return m_lenses.find(chosenID, filename);
}

std::optional<RKFilmStock> PhotoModels::filmStock(std::optional<qint64> chosenID, const QString& filename) const
{
    return m_filmStocks.find(chosenID, filename);
}

std::optional<FilmProcess> PhotoModels::filmProcess(const std::optional<RKFilmStock>& filmStock) const
{
    if (!filmStock)
        return std::nullopt;
    const auto found = m_processes.constFind(filmStock->filmProcessID);
    if (found == m_processes.cend())
        return std::nullopt;
    return found.value();
}
