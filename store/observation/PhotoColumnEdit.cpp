#include "PhotoColumnEdit.h"

#include "DatabaseQueue.h"
#include "StoredPath.h"
#include "TableRecord.h"

namespace {

// The column name comes from the record's own list, never from outside; the
// selection is one bound JSON list.
QFuture<void> update(FilmPhoto::Columns column, const QString& selector, const QString& list,
    const QVariant& value, DatabaseQueue& queue)
{
    const QString sql = QStringLiteral(
        "UPDATE \"filmPhoto\" SET \"%1\" = ? WHERE \"%2\" IN (SELECT value FROM json_each(?))")
                            .arg(FilmPhoto::columnName(column), selector);
    return queue.writeAsync([sql, list, value](Database& database) {
        database.execute(sql, { value, list });
    });
}

QString storedLocations(const QStringList& files)
{
    QStringList stored;
    stored.reserve(files.size());
    for (const QString& file : files)
        stored << StoredPath::encode(file);
    return TableRecord::textList(stored);
}

} // namespace

QFuture<void> PhotoColumnEdit::setValue(FilmPhoto::Columns column,
    const QList<std::optional<qint64>>& photoIDs, const QVariant& value, DatabaseQueue& queue)
{
    return update(column, QStringLiteral("id"), TableRecord::idList(photoIDs), value, queue);
}

QFuture<void> PhotoColumnEdit::resetValue(
    FilmPhoto::Columns column, const QList<std::optional<qint64>>& photoIDs, DatabaseQueue& queue)
{
    return setValue(column, photoIDs, QVariant(), queue);
}

QFuture<void> PhotoColumnEdit::setValue(
    FilmPhoto::Columns column, const QStringList& files, const QVariant& value, DatabaseQueue& queue)
{
    return update(column, QStringLiteral("url"), storedLocations(files), value, queue);
}

QFuture<void> PhotoColumnEdit::resetValue(
    FilmPhoto::Columns column, const QStringList& files, DatabaseQueue& queue)
{
    return setValue(column, files, QVariant(), queue);
}
