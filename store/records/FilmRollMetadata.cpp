/*
 * Reads rolls together with their camera, lens and film stock in one joined query, and converts
 * the combined record to and from a keyed document. fetchOne narrows fetchAll to a single id, and
 * both read the table that databaseTableName names at the time of the call. The five exposure
 * values are copied out of the roll on reading, and travel in the document under their own keys
 * beside the nested roll.
 */
#include "FilmRollMetadata.h"

#include "KeyedDocument.h"
#include "TableRecord.h"

#include <QStringList>

// Returns a reference to one static string, so a caller that assigns to it redirects every later
// fetch in the process.
QString& FilmRollMetadata::databaseTableName()
{
    static QString name = QStringLiteral("FilmRoll");
    return name;
}

QString FilmRollMetadata::scanFilename() const
{
    QStringList parts;
    if (filmStock)
        parts << filmStock->filename();
    if (camera)
        parts << camera->filename();
    if (lens)
        parts << lens->filename();
    return parts.join(u' ');
}

QList<FilmRollMetadata> FilmRollMetadata::fetchAll(Database& database, const QString& clauses,
                                                   const QVariantList& values)
{
    // LEFT JOIN keeps a roll that has no camera, lens or film stock. The final space in the text
    // separates the last join from the caller's clauses.
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3, %4 FROM \"%5\" AS \"t\""
                       " LEFT JOIN \"camera\" AS \"c\" ON \"c\".\"id\" = \"t\".\"cameraId\""
                       " LEFT JOIN \"lens\" AS \"l\" ON \"l\".\"id\" = \"t\".\"lensId\""
                       " LEFT JOIN \"filmStock\" AS \"s\" ON \"s\".\"id\" = \"t\".\"filmStockId\" ")
            .arg(TableRecord::selection<FilmRoll>(QStringLiteral("t")),
                 TableRecord::selection<RKCamera>(QStringLiteral("c")),
                 TableRecord::selection<RKLens>(QStringLiteral("l")),
                 TableRecord::selection<RKFilmStock>(QStringLiteral("s")), databaseTableName()) +
        clauses;
    // The offsets must follow the order of the SELECT list: roll, camera, lens, film stock. With
    // 13 roll columns and 5 camera columns, say, the camera would start at 13 and the lens at 18.
    // Reordering the selections without these lines would read one record's columns as another's.
    const int cameraAt = int(FilmRoll::columnNames().size());
    const int lensAt = cameraAt + int(RKCamera::columnNames().size());
    const int stockAt = lensAt + int(RKLens::columnNames().size());
    QList<FilmRollMetadata> records;
    database.forEachRow(sql, values, [&](const SqlStatement& row) {
        FilmRoll roll = FilmRoll::fromRow(row, 0);
        FilmRollMetadata record{
            .filmRoll = roll,
            .filmStock = TableRecord::fromOptionalRow<RKFilmStock>(row, stockAt),
            .camera = TableRecord::fromOptionalRow<RKCamera>(row, cameraAt),
            .lens = TableRecord::fromOptionalRow<RKLens>(row, lensAt),
            .captureDate = roll.captureDate,
            .dateAdvance = roll.dateAdvance,
            .focalLength = roll.focalLength,
            .aperture = roll.aperture,
            .shutterSpeed = roll.shutterSpeed,
        };
        records.append(record);
    });
    return records;
}

std::optional<FilmRollMetadata> FilmRollMetadata::fetchOne(Database& database, std::optional<qint64> filmRollID)
{
    // A roll without an id has no row to look up, so no query is run.
    if (!filmRollID)
        return std::nullopt;
    const QList<FilmRollMetadata> found = fetchAll(database, QStringLiteral("WHERE \"t\".\"id\" = ?"), {*filmRollID});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

nlohmann::json FilmRollMetadata::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    document["filmRoll"] = filmRoll.toJson();
    putOptionalRecord(document, "filmStock", filmStock);
    putOptionalRecord(document, "camera", camera);
    putOptionalRecord(document, "lens", lens);
    putOptional(document, "captureDate", captureDate);
    putOptional(document, "dateAdvance", dateAdvance);
    putOptional(document, "focalLength", focalLength);
    putOptional(document, "aperture", aperture);
    putOptional(document, "shutterSpeed", shutterSpeed);
    return document;
}

FilmRollMetadata FilmRollMetadata::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    FilmRollMetadata record;
    // The roll is the one required key; without it decoding throws.
    record.filmRoll = FilmRoll::fromJson(requiredObject(document, "filmRoll"));
    record.filmStock = optionalRecord<RKFilmStock>(document, "filmStock");
    record.camera = optionalRecord<RKCamera>(document, "camera");
    record.lens = optionalRecord<RKLens>(document, "lens");
    // Read from the document's own keys, not taken from the nested roll, so a document may carry
    // values here that differ from the roll's.
    record.captureDate = optionalDate(document, "captureDate");
    record.dateAdvance = optionalDouble(document, "dateAdvance");
    record.focalLength = optionalDouble(document, "focalLength");
    record.aperture = optionalDouble(document, "aperture");
    record.shutterSpeed = optionalDouble(document, "shutterSpeed");
    return record;
}
