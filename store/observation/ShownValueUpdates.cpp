/*
 * Reads the stored values first, asks the caller's test about them, and passes on to the row
 * updates what the test turns down. Reading and writing must share one transaction, or a row could
 * change between its test and its update.
 */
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
    // Two levels tell two cases apart: the outer one stays empty when no row has the id, the inner
    // one is empty when the column is NULL. A missing roll is left alone, but a NULL is put to the
    // test.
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
    // Gathered first and written after the loop, so the table is not altered while the SELECT
    // still walks over it.
    QList<std::optional<qint64>> differing;
    database.forEachRow(
        QStringLiteral("SELECT \"id\", \"%1\" FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?))")
            .arg(FilmPhoto::columnName(column)),
        { TableRecord::idList(photoIDs) }, [&](const SqlStatement& row) {
            if (!holds(row.real(1)))
                differing << row.requiredInt64(0);
        });
    if (!differing.isEmpty())
        RowUpdates::updatePhotos(database, differing, { column }, { TableRecord::sqlValue(value) });
}
