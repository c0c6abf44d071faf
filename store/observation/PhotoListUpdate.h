#pragma once

#include "PhotoMetadata.h"

#include <QList>
#include <QSet>

#include <optional>
#include <span>

class Database;
class DatabaseChange;

// An observed photo list brought up to date by reading again only what a
// change can have altered: a photo's record depends on its own row, its
// roll's row, the models it or its roll names by id and, where they name
// none, every model of that kind (any may match its file name). Written
// photos, the photos of written rolls and the photos a written model or
// process can alter are read again; a change too large to list its rows
// asks for a whole fetch.
//
// The list is kept in the order of a whole fetch: by file name as SQLite's
// plain text comparison orders it (code points), then by id, so that an
// update gives the very list a whole fetch would.
struct PhotoListUpdate
{
    // The photos and rolls read again: every photo of the list with one of
    // these ids or rolls is replaced by what `rows` holds for it, if any.
    QSet<qint64> photoIDs;
    QSet<qint64> filmRollIDs;
    // Those photos as the list's query selects them now, in list order.
    QList<PhotoMetadata> rows;

    static bool precedes(const PhotoMetadata& left, const PhotoMetadata& right);
    // The positions of `photos` in that order.
    static QList<qsizetype> catalogueOrder(std::span<const PhotoMetadata> photos);
    // Puts a list read from the catalogue in that order. Sorted here rather
    // than by SQLite, whose sorter copies every column of a long list, and
    // to disk beyond its cache.
    static QList<PhotoMetadata> sorted(QList<PhotoMetadata> photos);

    // Absent when `change` calls for a whole fetch. `filmRoll`: the roll the
    // list is limited to, if any.
    static std::optional<PhotoListUpdate> read(
        Database& database, const DatabaseChange& change, std::optional<qint64> filmRoll);
    // Moves the rows read into the list.
    void applyTo(QList<PhotoMetadata>& list) &&;
};
