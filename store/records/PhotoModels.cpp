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

template <typename R> void PhotoModels::Models<R>::load(Database& database, const QString& searchTerm)
{
    const int termAt = int(R::columnNames().size());
    database.forEachRow(QStringLiteral("SELECT %1, %2 FROM \"%3\" AS \"t\"")
                            .arg(TableRecord::selection<R>(QStringLiteral("t")), searchTerm, R::databaseTableName()),
        {}, [&](const SqlStatement& row) {
            R record = R::fromRow(row, 0);
            names.add(*record.id, row.text(termAt));
            byID.insert(*record.id, std::move(record));
        });
}

template <typename R>
std::optional<R> PhotoModels::Models<R>::find(std::optional<qint64> chosenID, const QString& filename) const
{
    const std::optional<qint64> id = chosenID ? chosenID : names.bestMatch(filename);
    if (!id)
        return std::nullopt;
    const auto found = byID.constFind(*id);
    if (found == byID.cend())
        return std::nullopt;
    return found.value();
}

PhotoModels PhotoModels::load(Database& database)
{
    PhotoModels models;
    models.m_cameras.load(database, modelSearchTerm);
    models.m_lenses.load(database, modelSearchTerm);
    models.m_filmStocks.load(database, filmStockSearchTerm);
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
