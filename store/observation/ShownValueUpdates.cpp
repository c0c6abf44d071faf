#include "ShownValueUpdates.h"

#include "Database.h"
#include "RowUpdates.h"
#include "SqlStatement.h"
#include "TableRecord.h"

bool ShownValueUpdates::setRollValue(Database& database, std::optional<qint64> rollID, FilmRoll::Columns column,
    const std::optional<double>& value, const Holds& holds)
{
    if (!rollID)
        return false;
    std::optional<std::optional<double>> stored;
    database.forEachRow(
        QStringLiteral("SELECT \"%1\" FROM \"filmRoll\" WHERE \"id\" = ?").arg(FilmRoll::columnName(column)),
        { *rollID }, [&](const SqlStatement& row) { stored = row.real(0); });
    if (!stored || holds(*stored))
        return false;
    return RowUpdates::updateRoll(database, rollID, { column }, { TableRecord::sqlValue(value) });
}

void ShownValueUpdates::setPhotoValues(Database& database, const QList<std::optional<qint64>>& photoIDs,
    FilmPhoto::Columns column, const std::optional<double>& value, const Holds& holds)
{
    const QString name = FilmPhoto::columnName(column);
    QList<std::optional<qint64>> differing;
    database.forEachRow(
        QStringLiteral("SELECT \"f\".\"id\", coalesce(\"f\".\"%1\", \"o\".\"%1\") FROM \"filmPhoto\" AS \"f\" "
                       "JOIN \"filmRoll\" AS \"o\" ON \"o\".\"id\" = \"f\".\"filmRollId\" "
                       "WHERE \"f\".\"id\" IN (SELECT value FROM json_each(?))")
            .arg(name),
        { TableRecord::idList(photoIDs) }, [&](const SqlStatement& row) {
            if (!holds(row.real(1)))
                differing << row.requiredInt64(0);
        });
    if (!differing.isEmpty())
        RowUpdates::updatePhotos(database, differing, { column }, { TableRecord::sqlValue(value) });
}
