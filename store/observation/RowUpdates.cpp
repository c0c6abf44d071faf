/*
 * Builds UPDATE statements from column names and binds the values by position, so callers pass one
 * value per column in the same order. Both photo updates share a helper that picks rows by a JSON
 * list in a single parameter, which keeps the statement text the same however many photos are
 * chosen. The roll update names its one id directly.
 */
#include "RowUpdates.h"

#include "Database.h"
#include "TableRecord.h"

#include <QStringList>

namespace {

// Gives the SET list with one placeholder per column, in list order: columns named x and y give
// "x" = ?, "y" = ?. At least one column is needed, as SQL has no empty SET list.
template <typename Column>
QString assignments(const QList<Column>& columns, QString (*name)(Column))
{
    QStringList parts;
    for (Column column : columns)
        parts << QStringLiteral("\"%1\" = ?").arg(name(column));
    return parts.join(u", ");
}

// The selection is one bound JSON list of the selector column's values.
// Gives the rolls of the photos changed.
QSet<qint64> updatePhotosWhere(Database& database, const QString& selector, const QString& list,
    const QList<FilmPhoto::Columns>& columns, const QVariantList& values)
{
    // The list is bound after the column values, since its placeholder follows the SET list.
    QVariantList bound = values;
    bound << list;
    return FilmPhoto::rollsChangedBy(database,
        QStringLiteral("UPDATE \"filmPhoto\" SET %1 WHERE \"%2\" IN (SELECT value FROM json_each(?)) "
                       "RETURNING \"filmRollId\"")
            .arg(assignments(columns, &FilmPhoto::columnName), selector),
        bound);
}

} // namespace

bool RowUpdates::updateRoll(Database& database, std::optional<qint64> rollID,
    const QList<FilmRoll::Columns>& columns, const QVariantList& values)
{
    if (!rollID)
        return false;
    QVariantList bound = values;
    bound << *rollID;
    database.execute(QStringLiteral("UPDATE \"filmRoll\" SET %1 WHERE \"id\" = ?")
                         .arg(assignments(columns, &FilmRoll::columnName)),
        bound);
    // SQLite counts a matched row even if it held equal values already, so false means that no row
    // has this id.
    return database.changes() > 0;
}

QSet<qint64> RowUpdates::updatePhotos(Database& database, const QList<std::optional<qint64>>& photoIDs,
    const QList<FilmPhoto::Columns>& columns, const QVariantList& values)
{
    return updatePhotosWhere(database, QStringLiteral("id"), TableRecord::idList(photoIDs), columns, values);
}

void RowUpdates::updatePhotosAt(Database& database, const QString& storedLocations,
    const QList<FilmPhoto::Columns>& columns, const QVariantList& values)
{
    updatePhotosWhere(database, QStringLiteral("url"), storedLocations, columns, values);
}
