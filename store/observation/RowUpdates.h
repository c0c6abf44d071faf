#pragma once

#include "FilmPhoto.h"
#include "FilmRoll.h"

#include <QList>
#include <QSet>
#include <QVariantList>

#include <optional>

class Database;

// The one-statement updates behind the editors' field writes and the photo
// column edits, run inside the caller's write transaction. Column names come
// from the records' own lists, never from outside; every value is bound.
namespace RowUpdates {

// Sets the columns of the roll's row; returns whether a row was changed (a
// roll without id, or whose row is gone, changes nothing).
bool updateRoll(Database& database, std::optional<qint64> rollID,
    const QList<FilmRoll::Columns>& columns, const QVariantList& values);

// Sets the columns of every photo whose id is listed, in one statement;
// absent ids match nothing. Gives the rolls of the photos it changed.
QSet<qint64> updatePhotos(Database& database, const QList<std::optional<qint64>>& photoIDs,
    const QList<FilmPhoto::Columns>& columns, const QVariantList& values);

// The same for the photos whose stored location is in `storedLocations`, a
// JSON list of stored path texts.
void updatePhotosAt(Database& database, const QString& storedLocations,
    const QList<FilmPhoto::Columns>& columns, const QVariantList& values);

} // namespace RowUpdates
