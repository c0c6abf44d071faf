/*
 * Converts cameras to and from rows and JSON documents, derives their file names, and runs the
 * queries that tie a camera to its lenses and its loaded film stock. Row access goes through
 * TableRecord, for which columnNames(), columnValues() and fromRow() have to agree on the same
 * seven columns in the same order. Methods that take a Database or DatabaseQueue work on stored
 * rows and leave the value in memory unchanged, so a caller that needs both up to date has to
 * change both.
 */
#include "RKCamera.h"

#include "DatabaseQueue.h"
#include "KeyedDocument.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "TableRecord.h"

#include <QHashFunctions>

QString RKCamera::columnName(Columns column)
{
    switch (column) {
    case Columns::id: return QStringLiteral("id");
    case Columns::make: return QStringLiteral("make");
    case Columns::model: return QStringLiteral("model");
    case Columns::serialNumber: return QStringLiteral("serialNumber");
    case Columns::format: return QStringLiteral("format");
    case Columns::customName: return QStringLiteral("customName");
    // The column ends in "Id" while the member and the JSON key end in "ID"; SQL text has to use
    // the name given here.
    case Columns::loadedFilmID: return QStringLiteral("loadedFilmId");
    }
    return {};
}

RKCamera RKCamera::new_()
{
    return RKCamera{};
}

QString RKCamera::defaultFilename() const
{
    return FilenameComponent::fromDefault(make + model);
}

QString RKCamera::filename() const
{
    // A custom name that is present but empty still counts as set, so the default is not used for
    // it.
    return customName ? FilenameComponent::fromCustomName(*customName) : defaultFilename();
}

QString RKCamera::description() const
{
    return make + u' ' + model;
}

bool RKCamera::isValid() const
{
    return !make.isEmpty() && !model.isEmpty();
}

void RKCamera::load(const std::optional<RKFilmStock>& film)
{
    // A film stock without an id has the same effect as no film stock: the camera ends up
    // unloaded.
    loadedFilmID = film ? film->id : std::nullopt;
}

void RKCamera::removeID()
{
    id.reset();
    // The loaded film goes with the id, so a copy made by removingID() does not claim the film
    // stock loaded in the original.
    loadedFilmID.reset();
}

RKCamera RKCamera::removingID() const
{
    RKCamera copy = *this;
    copy.removeID();
    return copy;
}

void RKCamera::load(std::optional<qint64> filmID, DatabaseQueue& queue) const
{
    const std::optional<qint64> cameraID = id;
    queue.write([&](Database& database) {
        // Without an id there is no row to update, and control goes straight to the throw below.
        if (cameraID) {
            database.execute(QStringLiteral("UPDATE \"camera\" SET \"loadedFilmId\" = ? WHERE \"id\" = ?"),
                             {TableRecord::sqlValue(filmID), *cameraID});
            // SQLite counts a matched row even when its value stays the same, so loading the film
            // that is already loaded succeeds; zero means that no row has this id.
            if (database.changes() > 0)
                return;
        }
        throw StoreError(StoreError::Kind::recordNotFound,
                         QStringLiteral("Record not found: camera %1.")
                             .arg(cameraID ? QString::number(*cameraID) : QStringLiteral("without id")));
    });
}

void RKCamera::load(const RKFilmStock& film, DatabaseQueue& queue) const
{
    // A film stock without an id passes an empty optional on, which makes this the same as
    // unload(queue).
    load(film.id, queue);
}

void RKCamera::unload(DatabaseQueue& queue) const
{
    // The type is spelled out to pick the overload that takes an id; a bare {} would fit the film
    // stock overload as well.
    load(std::optional<qint64>(), queue);
}

QList<RKLens> RKCamera::lenses(Database& database) const
{
    if (!id)
        return {};
    // The clauses start with a JOIN, so they rely on following directly after the lens table,
    // which goes by the alias "t".
    return RKLens::fetchAll(
        database,
        QStringLiteral("JOIN \"cameraLens\" ON \"cameraLens\".\"lensId\" = \"t\".\"id\" WHERE \"cameraLens\".\"cameraId\" = ?"),
        {*id});
}

std::optional<RKFilmStock> RKCamera::loadedFilm(Database& database) const
{
    return RKFilmStock::fetchOne(database, loadedFilmID);
}

std::optional<RKLens> RKCamera::onlyLens(Database& database) const
{
    if (!id)
        return std::nullopt;
    // Counting first avoids building records for a camera with many lenses. The join to "lens"
    // leaves out links whose lens row is gone, so the count covers the same rows as lenses().
    const qint64 count =
        database.scalar(QStringLiteral("SELECT count(*) FROM \"cameraLens\" JOIN \"lens\" ON \"lens\".\"id\" = "
                                       "\"cameraLens\".\"lensId\" WHERE \"cameraLens\".\"cameraId\" = ?"),
                        {*id})
            .toLongLong();
    if (count != 1)
        return std::nullopt;
    // This is a second statement, so the count and the list agree only if nothing changes between
    // them; the overload for a queue runs both inside one read.
    const QList<RKLens> found = lenses(database);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<RKLens> RKCamera::onlyLens(DatabaseQueue& queue) const
{
    try {
        return queue.read([this](Database& database) { return onlyLens(database); });
    } catch (const RollkeepError&) {
        // Only a RollkeepError becomes an empty result; an exception of another type still reaches
        // the caller.
        return std::nullopt;
    }
}

void RKCamera::add(const RKLens& lens, Database& database) const
{
    if (!id || !lens.id)
        return;
    database.execute(QStringLiteral("INSERT INTO \"cameraLens\" (\"cameraId\", \"lensId\") VALUES (?, ?)"),
                     {*id, *lens.id});
}

void RKCamera::remove(const RKLens& lens, Database& database) const
{
    if (!id || !lens.id)
        return;
    database.execute(QStringLiteral("DELETE FROM \"cameraLens\" WHERE \"cameraId\" = ? AND \"lensId\" = ?"),
                     {*id, *lens.id});
}

SqlFilter RKCamera::search(const QString& filename)
{
    return FilenameComponent::makeAndModelSearch(filename);
}

QList<RKCamera> RKCamera::search(Database& database, const QString& filename)
{
    // The filter is a bare condition with its values kept apart, so WHERE is added here and the
    // values are passed on in the order of its placeholders.
    const SqlFilter filter = search(filename);
    return fetchAll(database, QStringLiteral("WHERE ") + filter.sql, filter.values);
}

void RKCamera::save(Database& database) const
{
    TableRecord::save(database, *this);
}

void RKCamera::insert(Database& database) const
{
    TableRecord::insert(database, *this);
}

std::optional<RKCamera> RKCamera::fetchOne(Database& database, std::optional<qint64> cameraID)
{
    return TableRecord::fetchOne<RKCamera>(database, cameraID);
}

QList<RKCamera> RKCamera::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    return TableRecord::fetchAll<RKCamera>(database, clauses, values);
}

const QStringList& RKCamera::columnNames()
{
    // This order is the contract for reading by position: make is at first + 1 and loadedFilmId at
    // first + 6 in fromRow(). A new column has to be added here, in columnValues() and in
    // fromRow() at the same place.
    static const QStringList names{QStringLiteral("id"),     QStringLiteral("make"),
                                   QStringLiteral("model"),  QStringLiteral("serialNumber"),
                                   QStringLiteral("format"), QStringLiteral("customName"),
                                   QStringLiteral("loadedFilmId")};
    return names;
}

QVariantList RKCamera::columnValues() const
{
    using TableRecord::sqlValue;
    return {sqlValue(id), make, model, sqlValue(serialNumber), sqlValue(format), sqlValue(customName),
            sqlValue(loadedFilmID)};
}

RKCamera RKCamera::fromRow(const SqlStatement& row, int first)
{
    // The offset lets a camera be read out of a wider row: with first = 8, id comes from column 8
    // and make from column 9. PhotoModels passes 0, as its rows start with the record.
    return RKCamera{
        .id = row.int64(first),
        .make = row.requiredText(first + 1),
        .model = row.requiredText(first + 2),
        .serialNumber = row.text(first + 3),
        .format = row.text(first + 4),
        .customName = row.text(first + 5),
        .loadedFilmID = row.int64(first + 6),
    };
}

nlohmann::json RKCamera::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    // Make and model are written even when empty, because fromJson() requires both keys.
    document["make"] = text(make);
    document["model"] = text(model);
    putOptional(document, "serialNumber", serialNumber);
    putOptional(document, "format", format);
    putOptional(document, "customName", customName);
    putOptional(document, "loadedFilmID", loadedFilmID);
    return document;
}

RKCamera RKCamera::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    return RKCamera{
        .id = optionalInteger(document, "id"),
        .make = requiredText(document, "make"),
        .model = requiredText(document, "model"),
        .serialNumber = optionalText(document, "serialNumber"),
        .format = optionalText(document, "format"),
        .customName = optionalText(document, "customName"),
        .loadedFilmID = optionalInteger(document, "loadedFilmID"),
    };
}

size_t qHash(const RKCamera& camera, size_t seed)
{
    // Absent values hash as -1 or as an empty string. A camera without a serial number and one
    // with an empty serial number therefore share a hash while operator== still tells them apart;
    // equal cameras get equal hashes, which is what QHash needs.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, camera.id.value_or(-1));
    seed = combine(seed, camera.make);
    seed = combine(seed, camera.model);
    seed = combine(seed, camera.serialNumber.value_or(QString()));
    seed = combine(seed, camera.format.value_or(QString()));
    seed = combine(seed, camera.customName.value_or(QString()));
    seed = combine(seed, camera.loadedFilmID.value_or(-1));
    return seed;
}
