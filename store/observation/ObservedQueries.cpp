/*
 * Carries out the reads behind the observed queries: each fetch() turns its struct's fields into
 * SQL clauses, or hands them to a record's own reader, and returns a fresh value. Nothing is kept
 * between calls, so a result depends on the fields and the database alone. Photo lists are put in
 * order by PhotoListUpdate instead of SQL, since the updates it later folds in count on that same
 * order. Lists ordered in SQL for display use localizedStandardCompare.
 */
#include "ObservedQueries.h"

#include "Database.h"
#include "TableRecord.h"

#include <algorithm>

namespace {

// The leading space lets this follow a WHERE clause as well as stand alone. SQLite has no built-in
// collation of this name, so the connection must have it registered before a query uses it.
const QString byMakeThenModel = QStringLiteral(" ORDER BY \"t\".\"make\" COLLATE localizedStandardCompare,"
                                               " \"t\".\"model\" COLLATE localizedStandardCompare");

qint64 count(Database& database, const QString& sql, const QVariantList& values = {})
{
    return database.scalar(sql, values).toLongLong();
}

// The ids of the photos of the set still stored, in id order. Looked up one
// by one, each id reads the page of its photo's row, and for a large part of
// the catalogue (every photo selected) that is most of the photo table; then
// every photo's id is read off an index of the table instead, a small part of
// its pages, and the selected ones are kept: several times quicker.
QList<std::optional<qint64>> storedPhotoIDs(Database& database, const QSet<qint64>& photoIDs)
{
    QList<std::optional<qint64>> stored;
    if (photoIDs.isEmpty())
        return stored;
    stored.reserve(photoIDs.size());
    // Lookups are used for less than a quarter of the table: of 10000 photos, 2499 selected ones
    // give 9996 and are looked up, while 2500 give 10000 and take the scan below.
    if (photoIDs.size() * 4 < count(database, QStringLiteral("SELECT COUNT(*) FROM \"filmPhoto\""))) {
        database.forEachRow(
            QStringLiteral("SELECT \"id\" FROM \"filmPhoto\" "
                           "WHERE \"id\" IN (SELECT value FROM json_each(?)) ORDER BY \"id\""),
            { TableRecord::idList(QList<qint64>(photoIDs.begin(), photoIDs.end())) },
            [&](const SqlStatement& row) { stored << row.requiredInt64(0); });
        return stored;
    }
    database.forEachRow(QStringLiteral("SELECT \"id\" FROM \"filmPhoto\""), {}, [&](const SqlStatement& row) {
        // Ids of the set that are no longer stored never turn up in the scan, so they drop out
        // here as they do in the lookup.
        if (const qint64 id = row.requiredInt64(0); photoIDs.contains(id))
            stored << id;
    });
    // Without ORDER BY, SQLite promises no order for the scan. Sorting gives both branches the
    // same result, which matters because the caller takes the first id.
    std::sort(stored.begin(), stored.end());
    return stored;
}

} // namespace

PhotoSelection PhotoMetadata::SelectionQuery::fetch(Database& database) const
{
    QList<std::optional<qint64>> stored = storedPhotoIDs(database, photoIDs);
    if (stored.isEmpty())
        return {};
    // Reads the record of the lowest stored id. This has to happen before the list is moved from
    // in the next statement.
    std::optional<PhotoMetadata> first = PhotoMetadata::filterPhoto(database, stored.constFirst());
    return PhotoSelection(std::move(stored), std::move(first));
}

std::optional<PhotoMetadata> PhotoMetadata::MetadataQuery::fetch(Database& database) const
{
    return PhotoMetadata::filterPhoto(database, photoID);
}

PhotoMetadata::Query::Value PhotoMetadata::Query::fetch(Database& database) const
{
    if (!filmRoll)
        return PhotoListUpdate::sorted(PhotoMetadata::fetchAll(database));
    // The order must be the one PhotoListUpdate::precedes() defines: applyTo() finds places by
    // binary search and merges on it, and would put rows in wrong places in a list ordered
    // otherwise.
    return PhotoListUpdate::sorted(PhotoMetadata::filterFilmRoll(database, filmRoll));
}

std::optional<PhotoListUpdate> PhotoMetadata::Query::fetchUpdate(Database& database, const DatabaseChange& change) const
{
    // Passes on the same roll as fetch() uses, so the rows read again are limited to the photos
    // this list can hold. An empty result means the change does not tell which rows it touched,
    // and a whole fetch is needed.
    return PhotoListUpdate::read(database, change, filmRoll);
}

FilmRoll::Query::Value FilmRoll::Query::fetch(Database& database) const
{
    switch (filter) {
    case Filter::all:
        return FilmRoll::fetchAll(database);
    case Filter::isFolder:
        return FilmRoll::fetchAll(database, QStringLiteral("WHERE \"t\".\"directoryURL\" IS NOT NULL"));
    case Filter::isCollection:
        return FilmRoll::fetchAll(database, QStringLiteral("WHERE \"t\".\"directoryURL\" IS NULL"));
    }
    // Each filter returns above; a new one needs its own case, as reaching this point is undefined
    // behaviour.
    Q_UNREACHABLE();
}

std::optional<FilmRollMetadata> FilmRoll::PresenceQuery::fetch(Database& database) const
{
    return FilmRollMetadata::fetchOne(database, filmRoll);
}

qint64 FilmRoll::ImageCount::fetch(Database& database) const
{
    if (!filmRoll)
        return count(database, QStringLiteral("SELECT COUNT(*) FROM \"filmPhoto\""));
    // The roll is looked up first, so an id with no stored roll gives 0 whatever the photo table
    // holds. An absent id never gets here: it counts the whole catalogue above.
    const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, filmRoll);
    if (!roll)
        return 0;
    return count(database, QStringLiteral("SELECT COUNT(*) FROM \"filmPhoto\" WHERE \"filmRollId\" = ?"),
        { *roll->id });
}

qint64 FilmRoll::FilmRollCount::fetch(Database& database) const
{
    return count(database, QStringLiteral("SELECT COUNT(*) FROM \"filmRoll\""));
}

RKCamera::Query::Value RKCamera::Query::fetch(Database& database) const
{
    return RKCamera::fetchAll(database, byMakeThenModel);
}

RKCamera::Makes::Value RKCamera::Makes::fetch(Database& database) const
{
    // GROUP BY compares as the column does (exactly), so makes differing
    // only in case each come once.
    QStringList makes;
    database.forEachRow(QStringLiteral("SELECT \"make\" FROM \"camera\" GROUP BY \"make\""
                                       " ORDER BY \"make\" COLLATE localizedStandardCompare"),
        {}, [&](const SqlStatement& row) { makes.append(row.requiredText(0)); });
    return makes;
}

RKCamera::Cameras::Value RKCamera::Cameras::fetch(Database& database) const
{
    // The make is compared exactly, matching the makes listed by Makes, while the models are
    // ordered by their capitalised form. The function capitalized() is not one of SQLite's own and
    // must be registered on the connection.
    return RKCamera::fetchAll(database,
        QStringLiteral("WHERE \"t\".\"make\" = ?"
                       " ORDER BY capitalized(\"t\".\"model\") COLLATE localizedStandardCompare"),
        { make });
}

RKCamera::Lenses::Value RKCamera::Lenses::fetch(Database& database) const
{
    return camera.lenses(database);
}

RKCamera::LensesSet::Value RKCamera::LensesSet::fetch(Database& database) const
{
    const QList<RKLens> lenses = camera.lenses(database);
    // The set drops the order of the list and keeps equal lenses once.
    return Value(lenses.begin(), lenses.end());
}

FilmProcess::Query::Value FilmProcess::Query::fetch(Database& database) const
{
    QString clauses = includeDefault ? QString() : QStringLiteral("WHERE NOT \"t\".\"isDefault\"");
    clauses += QStringLiteral(" ORDER BY ");
    // The id leads the order when asked for, and the names then only decide between equal ids. The
    // trailing comma is safe because the two name columns always follow.
    if (sortByID)
        clauses += QStringLiteral("\"t\".\"id\", ");
    clauses += QStringLiteral("\"t\".\"process\" COLLATE localizedStandardCompare,"
                              " \"t\".\"processName\" COLLATE localizedStandardCompare");
    return FilmProcess::fetchAll(database, clauses);
}

RKFilmStock::Query::Value RKFilmStock::Query::fetch(Database& database) const
{
    return RKFilmStock::ordered(database, sortFilmBySpeed, includeManufacturer);
}

RKLens::Query::Value RKLens::Query::fetch(Database& database) const
{
    if (!camera) {
        if (requireCamera)
            return {};
        return RKLens::fetchAll(database, byMakeThenModel);
    }
    // The camera's linked lenses, as RKCamera::lenses selects them, ordered.
    // A camera without an id matches no link.
    return RKLens::fetchAll(database,
        QStringLiteral("JOIN \"cameraLens\" ON \"cameraLens\".\"lensId\" = \"t\".\"id\""
                       " WHERE \"cameraLens\".\"cameraId\" = ?")
            + byMakeThenModel,
        { TableRecord::sqlValue(camera->id) });
}

RKLens::CameraSet::Value RKLens::CameraSet::fetch(Database& database) const
{
    const QList<RKCamera> cameras = lens.cameras(database);
    return Value(cameras.begin(), cameras.end());
}
