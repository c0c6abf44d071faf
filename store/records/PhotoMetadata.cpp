#include "PhotoMetadata.h"

#include "CameraSpecification.h"
#include "DateAdvancing.h"
#include "KeyedDocument.h"
#include "StoredPath.h"
#include "TableRecord.h"

#include <QLocale>
#include <QSet>

QString& PhotoMetadata::databaseTableName()
{
    static QString name = QStringLiteral("metadataSelection");
    return name;
}

PhotoMetadata PhotoMetadata::make(std::optional<qint64> photoID, const QString& location, const FilmRoll& roll,
                                  std::optional<RKFilmStock> stock, std::optional<RKCamera> photoCamera,
                                  std::optional<RKLens> photoLens, std::optional<FilmProcess> process,
                                  std::optional<QDateTime> date, bool pinned, std::optional<double> focal,
                                  std::optional<double> stop, std::optional<double> shutter)
{
    const QString stored = StoredPath::encode(location);
    return PhotoMetadata{photoID, stored, StoredPath::fileNameWithoutExtension(stored), roll, stock, photoCamera,
                         photoLens, process, date, pinned, focal, stop, shutter};
}

QString PhotoMetadata::description() const
{
    QString text = QStringLiteral("Photo '%1' on roll %2").arg(filename).arg(filmRoll.id.value_or(0));
    if (filmStock)
        text += QStringLiteral(", film stock '%1'").arg(filmStock->name);
    if (camera)
        text += QStringLiteral(", camera '%1 %2'").arg(camera->make, camera->model);
    if (lens)
        text += QStringLiteral(", lens '%1 %2'").arg(lens->make, lens->model);
    if (captureDate)
        text += QStringLiteral(", capture date ") + QLocale().toString(captureDate->toLocalTime(), QLocale::ShortFormat);
    return text;
}

QString PhotoMetadata::cameraDescription() const
{
    return CameraSpecification::describe(camera);
}

QString PhotoMetadata::lensDescription() const
{
    return CameraSpecification::describe(lens);
}

QString PhotoMetadata::filmDescription() const
{
    return CameraSpecification::describe(filmStock);
}

double PhotoMetadata::apertureValue() const
{
    if (lens && !lens->minAperture)
        return lens->maxAperture;
    return aperture.value_or(0);
}

double PhotoMetadata::focalLengthValue() const
{
    if (lens && !lens->maxFocalLength)
        return lens->minFocalLength;
    return focalLength.value_or(0);
}

QDateTime PhotoMetadata::dateValue() const
{
    return captureDate.value_or(QDateTime::currentDateTimeUtc());
}

namespace {

// The view's own columns, in the order fromRow reads them.
const QString viewColumns = QStringLiteral(
    "\"m\".\"id\", \"m\".\"url\", \"m\".\"filename\", \"m\".\"captureDate\", \"m\".\"datePinned\", "
    "\"m\".\"focalLength\", \"m\".\"aperture\", \"m\".\"shutterSpeed\"");
constexpr int viewColumnCount = 8;


} // namespace

QString PhotoMetadata::selectionSql(const QString& clauses)
{
    // The selection and joins are the same for every read of one view name.
    thread_local QString cachedFor;
    thread_local QString prefix;
    if (prefix.isEmpty() || cachedFor != databaseTableName()) {
        cachedFor = databaseTableName();
        prefix = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM \"%7\" AS \"m\"")
                     .arg(viewColumns, TableRecord::selection<FilmRoll>(QStringLiteral("r")),
                          TableRecord::selection<RKCamera>(QStringLiteral("c")),
                          TableRecord::selection<RKLens>(QStringLiteral("l")),
                          TableRecord::selection<RKFilmStock>(QStringLiteral("s")),
                          TableRecord::selection<FilmProcess>(QStringLiteral("p")), cachedFor) +
                 QStringLiteral(" JOIN \"filmRoll\" AS \"r\" ON \"r\".\"id\" = \"m\".\"filmRollId\""
                                " LEFT JOIN \"camera\" AS \"c\" ON \"c\".\"id\" = \"m\".\"selectedCamera\""
                                " LEFT JOIN \"lens\" AS \"l\" ON \"l\".\"id\" = \"m\".\"selectedLens\""
                                " LEFT JOIN \"filmStock\" AS \"s\" ON \"s\".\"id\" = \"m\".\"selectedFilmStock\""
                                " LEFT JOIN \"filmProcess\" AS \"p\" ON \"p\".\"id\" = \"m\".\"filmProcessID\" ");
    }
    return prefix + clauses;
}

QList<PhotoMetadata> PhotoMetadata::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    const QString sql = selectionSql(clauses);

    const int rollAt = viewColumnCount;
    const int cameraAt = rollAt + int(FilmRoll::columnNames().size());
    const int lensAt = cameraAt + int(RKCamera::columnNames().size());
    const int stockAt = lensAt + int(RKLens::columnNames().size());
    const int processAt = stockAt + int(RKFilmStock::columnNames().size());

    QList<PhotoMetadata> records;
    QSet<qint64> seen;
    database.forEachRow(sql, values, [&](const SqlStatement& row) {
        const std::optional<qint64> photoID = row.int64(0);
        // The view repeats a photo once per model that matches it by name;
        // the first row stands for the photo.
        if (photoID) {
            if (seen.contains(*photoID))
                return;
            seen.insert(*photoID);
        }
        records.append(PhotoMetadata{
            .id = photoID,
            .url = StoredPath::decodeStored(row.requiredText(1)),
            .filename = row.requiredText(2),
            .filmRoll = FilmRoll::fromRow(row, rollAt),
            .filmStock = TableRecord::fromOptionalRow<RKFilmStock>(row, stockAt),
            .camera = TableRecord::fromOptionalRow<RKCamera>(row, cameraAt),
            .lens = TableRecord::fromOptionalRow<RKLens>(row, lensAt),
            .filmProcess = TableRecord::fromOptionalRow<FilmProcess>(row, processAt),
            .captureDate = row.date(3),
            .datePinned = row.requiredBoolean(4),
            .focalLength = row.real(5),
            .aperture = row.real(6),
            .shutterSpeed = row.real(7),
        });
    });
    return records;
}

QList<PhotoMetadata> PhotoMetadata::filterFilmRoll(Database& database, std::optional<qint64> filmRollID,
                                                   const QString& orderClause)
{
    if (!filmRollID)
        return {};
    return fetchAll(database, QStringLiteral("WHERE \"m\".\"filmRollId\" = ? ") + orderClause, {*filmRollID});
}

std::optional<PhotoMetadata> PhotoMetadata::filterPhoto(Database& database, std::optional<qint64> photoID)
{
    if (!photoID)
        return std::nullopt;
    const QList<PhotoMetadata> found = fetchAll(database, QStringLiteral("WHERE \"m\".\"id\" = ?"), {*photoID});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<PhotoMetadata> PhotoMetadata::filterPhotos(Database& database, const QList<std::optional<qint64>>& photoIDs)
{
    return fetchAll(database, QStringLiteral("WHERE \"m\".\"id\" IN (SELECT value FROM json_each(?))"),
                    {TableRecord::idList(photoIDs)});
}

QList<PhotoMetadata> PhotoMetadata::advanceDates(QList<PhotoMetadata> list, std::optional<qint64> filmRollID,
                                                 Database& database)
{
    const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, filmRollID);
    if (!roll || !roll->captureDate || !roll->dateAdvance)
        return list;
    return advanceDates(std::move(list), *roll->captureDate, *roll->dateAdvance);
}

QList<PhotoMetadata> PhotoMetadata::advanceDates(QList<PhotoMetadata> list, const QDateTime& start,
                                                 double stepSeconds)
{
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(list), start, stepSeconds);
    return list;
}

nlohmann::json PhotoMetadata::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    document["url"] = text(StoredPath::encode(url));
    document["filename"] = text(filename);
    document["filmRoll"] = filmRoll.toJson();
    putOptionalRecord(document, "filmStock", filmStock);
    putOptionalRecord(document, "camera", camera);
    putOptionalRecord(document, "lens", lens);
    putOptionalRecord(document, "filmProcess", filmProcess);
    putOptional(document, "captureDate", captureDate);
    document["datePinned"] = datePinned;
    putOptional(document, "focalLength", focalLength);
    putOptional(document, "aperture", aperture);
    putOptional(document, "shutterSpeed", shutterSpeed);
    return document;
}

PhotoMetadata PhotoMetadata::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    PhotoMetadata record;
    record.id = optionalInteger(document, "id");
    record.url = StoredPath::decodeStored(requiredText(document, "url"));
    record.filename = requiredText(document, "filename");
    record.filmRoll = FilmRoll::fromJson(requiredObject(document, "filmRoll"));
    record.filmStock = optionalRecord<RKFilmStock>(document, "filmStock");
    record.camera = optionalRecord<RKCamera>(document, "camera");
    record.lens = optionalRecord<RKLens>(document, "lens");
    record.filmProcess = optionalRecord<FilmProcess>(document, "filmProcess");
    record.captureDate = optionalDate(document, "captureDate");
    record.datePinned = requiredBool(document, "datePinned");
    record.focalLength = optionalDouble(document, "focalLength");
    record.aperture = optionalDouble(document, "aperture");
    record.shutterSpeed = optionalDouble(document, "shutterSpeed");
    return record;
}
