/*
 * Builds the UPDATE statements for rolls and photos, putting column names into the text and
 * binding the values.
 */
#include "RowUpdates.h"

#include "Database.h"
#include "TableRecord.h"

#include <QStringList>

namespace {

// Two columns named a and b give "a" = ?, "b" = ?. The list must not be empty, or SET would have
// nothing after it.
template <typename Column>
QString assignments(const QList<Column>& columns, QString (*name)(Column))
{
    QStringList parts;
    for (Column column : columns)
        parts << QStringLiteral("\"%1\" = ?").arg(name(column));
    return parts.join(u", ");
}

} // namespace

bool RowUpdates::updateRoll(Database& database, std::optional<qint64> rollID,
    const QList<FilmRoll::Columns>& columns, const QVariantList& values)
{
    if (!rollID)
        return false;
    QVariantList bound = values;
    // The id goes last because its placeholder follows those of SET; values must hold one entry
    // per column, in column order.
    bound << *rollID;
    database.execute(QStringLiteral("UPDATE \"filmRoll\" SET %1 WHERE \"id\" = ?")
                         .arg(assignments(columns, &FilmRoll::columnName)),
        bound);
    return database.changes() > 0;
}

void RowUpdates::updatePhotos(Database& database, const QList<std::optional<qint64>>& photoIDs,
    const QList<FilmPhoto::Columns>& columns, const QVariantList& values)
{
    QVariantList bound = values;
    // The whole id list is one bound parameter, so the number of placeholders does not grow with
    // the photos.
    bound << TableRecord::idList(photoIDs);
    database.execute(
        QStringLiteral("UPDATE \"filmPhoto\" SET %1 WHERE \"id\" IN (SELECT value FROM json_each(?))")
            .arg(assignments(columns, &FilmPhoto::columnName)),
        bound);
}
