#pragma once

#include "FilmPhoto.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class DatabaseQueue;

// Sets one column of the photo table, to a value or to NULL, for photos
// named by id or by file, in one awaited write transaction. The photos are
// chosen by the ids or files alone, whatever roll they belong to; an absent
// id, an unknown one or an empty list selects nothing. The value is anything
// SqlStatement::bind() takes (text, number, bool, QDateTime). A database
// error fails the future and leaves the table as it was.
namespace PhotoColumnEdit {

QFuture<void> setValue(FilmPhoto::Columns column, const QList<std::optional<qint64>>& photoIDs,
    const QVariant& value, DatabaseQueue& queue);
QFuture<void> resetValue(
    FilmPhoto::Columns column, const QList<std::optional<qint64>>& photoIDs, DatabaseQueue& queue);

// By file: the photos whose stored location is that of one of the paths.
QFuture<void> setValue(
    FilmPhoto::Columns column, const QStringList& files, const QVariant& value, DatabaseQueue& queue);
QFuture<void> resetValue(FilmPhoto::Columns column, const QStringList& files, DatabaseQueue& queue);

} // namespace PhotoColumnEdit
