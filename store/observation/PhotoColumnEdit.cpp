/*
 * Edits one column of many photos by queueing a write and returning its future at once. Both ways
 * of naming photos, by id or by file, end in a RowUpdates call inside that write, and a reset is
 * the same edit with a null value.
 */
#include "PhotoColumnEdit.h"

#include "DatabaseQueue.h"
#include "RowUpdates.h"
#include "StoredPath.h"
#include "TableRecord.h"

namespace {

QString storedLocations(const QStringList& files)
{
    // Paths are encoded as the table stores them, since the match is made on the stored form, and
    // packed into one text.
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
    // The write may run after the caller has returned, so everything but the queue is captured by
    // copy.
    return queue.writeAsync([column, photoIDs, value](Database& database) {
        RowUpdates::updatePhotos(database, photoIDs, { column }, { value });
    });
}

QFuture<void> PhotoColumnEdit::resetValue(
    FilmPhoto::Columns column, const QList<std::optional<qint64>>& photoIDs, DatabaseQueue& queue)
{
    return setValue(column, photoIDs, QVariant(), queue);
}

QFuture<void> PhotoColumnEdit::setValue(
    FilmPhoto::Columns column, const QStringList& files, const QVariant& value, DatabaseQueue& queue)
{
    return queue.writeAsync([column, list = storedLocations(files), value](Database& database) {
        RowUpdates::updatePhotosAt(database, list, { column }, { value });
    });
}

QFuture<void> PhotoColumnEdit::resetValue(
    FilmPhoto::Columns column, const QStringList& files, DatabaseQueue& queue)
{
    return setValue(column, files, QVariant(), queue);
}
