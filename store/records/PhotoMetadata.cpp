/*
 * Builds photo records in which a value the photo lacks is filled in from its roll, and turns them
 * into JSON and back. The fetching methods all end in fetchRecords(), which runs selectionSql()
 * with the caller's clauses, decodes the rows and notes the model ids they hold. Once the rows are
 * read, PhotoModels loads what was noted, and a second pass gives the records their camera, lens,
 * film stock and process. advanceDates() works on a list already fetched and hands back the
 * changed list.
 */
#include "PhotoMetadata.h"

#include "CameraSpecification.h"
#include "DateAdvancing.h"
#include "HugePages.h"
#include "KeyedDocument.h"
#include "PhotoModels.h"
#include "StoredPath.h"
#include "TableRecord.h"

#include <QLocale>
#include <QHash>

// The file name is taken from the encoded location, not from `location` as given. The values are
// passed by position, so their order has to follow the members of the record.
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
    // Shown in the local time zone and the default locale's short format, so the text differs
    // between machines.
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

// A lens without a minimum aperture is taken to have a single one, which wins over the photo's own
// value: with such a lens of f/8, a photo recorded at 5.6 still gives 8. Otherwise the photo's
// value counts, and 0 stands for none.
double PhotoMetadata::apertureValue() const
{
    if (lens && !lens->minAperture)
        return lens->maxAperture;
    return aperture.value_or(0);
}

// The same rule for a lens without a longest focal length: a 50 mm one gives 50 whatever the photo
// says.
double PhotoMetadata::focalLengthValue() const
{
    if (lens && !lens->maxFocalLength)
        return lens->minFocalLength;
    return focalLength.value_or(0);
}

// Without a capture date this is the moment of the call, so two calls can differ; the record
// itself stays undated.
QDateTime PhotoMetadata::dateValue() const
{
    return captureDate.value_or(QDateTime::currentDateTimeUtc());
}

namespace {

// One row per photo, with the columns of the view "metadataSelection" and
// the same values (the photo's own values where it has them, else its
// roll's), except that a model is the one the photo, else its roll, names by
// id ("cameraId", "lensId", "filmStockId"), absent where the view looks for
// it by name; PhotoModels does that search.
const QString photoSelection = QStringLiteral(
    "SELECT \"f\".\"id\", \"f\".\"filmRollId\", \"f\".\"url\", \"f\".\"filename\", \"f\".\"datePinned\", "
    "coalesce(\"f\".\"cameraId\", \"o\".\"cameraId\") AS \"cameraId\", "
    "coalesce(\"f\".\"lensId\", \"o\".\"lensId\") AS \"lensId\", "
    "coalesce(\"f\".\"filmStockId\", \"o\".\"filmStockId\") AS \"filmStockId\", "
    "coalesce(\"f\".\"shutterSpeed\", \"o\".\"shutterSpeed\") AS \"shutterSpeed\", "
    "coalesce(\"f\".\"aperture\", \"o\".\"aperture\") AS \"aperture\", "
    "coalesce(\"f\".\"focalLength\", \"o\".\"focalLength\") AS \"focalLength\", "
    "coalesce(\"f\".\"captureDate\", \"o\".\"captureDate\") AS \"captureDate\" "
    "FROM \"filmPhoto\" AS \"f\" JOIN \"filmRoll\" AS \"o\" ON \"o\".\"id\" = \"f\".\"filmRollId\"");

// The photo's own columns, in the order fetchAll reads them.
const QString photoColumns = QStringLiteral(
    "\"m\".\"id\", \"m\".\"url\", \"m\".\"filename\", \"m\".\"captureDate\", \"m\".\"datePinned\", "
    "\"m\".\"focalLength\", \"m\".\"aperture\", \"m\".\"shutterSpeed\", "
    "\"m\".\"cameraId\", \"m\".\"lensId\", \"m\".\"filmStockId\"");
// The photo's columns take indexes 0 to 10, so the roll's begin at 11. A column added to
// photoColumns has to be counted here, or the roll is decoded from shifted columns.
constexpr int photoColumnCount = 11;

} // namespace

// `clauses` can name the photo's merged columns as "m" and the roll's own row as "r". The text is
// appended as it is, so values belong in bound parameters. Both joins are inner: a photo whose
// roll has no row is not returned.
QString PhotoMetadata::selectionSql(const QString& clauses)
{
    static const QString prefix =
        QStringLiteral("SELECT %1, %2 FROM (%3) AS \"m\"")
            .arg(photoColumns, TableRecord::selection<FilmRoll>(QStringLiteral("r")), photoSelection) +
        QStringLiteral(" JOIN \"filmRoll\" AS \"r\" ON \"r\".\"id\" = \"m\".\"filmRollId\" ");
    return prefix + clauses;
}

namespace {

// The records of fetchAll(), with room made at once for `room` of them.
QList<PhotoMetadata> fetchRecords(Database& database, const QString& clauses, const QVariantList& values,
                                  qsizetype room)
{
    // Many photos share a roll: each roll is decoded once per read, and its
    // copies share its texts.
    QHash<qint64, FilmRoll> rolls;
    QList<PhotoMetadata> records;
    // The model ids each photo holds, in the order of the records: the
    // models are read once the rows say which ones they need.
    struct ChosenModels {
        std::optional<qint64> camera;
        std::optional<qint64> lens;
        std::optional<qint64> filmStock;
    };
    QList<ChosenModels> chosen;
    PhotoModels::Wanted wanted;
    // Room for all of them at once, as growing a list of records this large
    // moves each of them several times, into memory touched afresh each time.
    if (room > 0) {
        // `room` is only a hint, and the list still grows past it. The memory is prepared after
        // reserve(), which settles where the buffer lies, and before the first record is written
        // into it.
        records.reserve(room);
        HugePages::prepare(records.data(), size_t(records.capacity()) * sizeof(PhotoMetadata));
        chosen.reserve(room);
    }
    database.forEachRow(PhotoMetadata::selectionSql(clauses), values, [&](const SqlStatement& row) {
        const qint64 rollID = row.requiredInt64(photoColumnCount);
        // A roll of 36 photos is decoded at its first row and taken from the hash for the other
        // 35.
        auto roll = rolls.constFind(rollID);
        if (roll == rolls.cend())
            roll = rolls.insert(rollID, FilmRoll::fromRow(row, photoColumnCount));
        // Built in place: a record is large, and a copy costs.
        PhotoMetadata& record = records.emplaceBack();
        record.id = row.int64(0);
        record.url = StoredPath::decodeStored(row.requiredText(1));
        record.filename = row.requiredText(2);
        record.filmRoll = *roll;
        // The date, focal length, aperture and shutter speed may come from the roll: a photo
        // without an aperture on a roll with 5.6 gets 5.6, and the record does not tell which of
        // the two it was. `datePinned` is the photo's own.
        record.captureDate = row.date(3);
        record.datePinned = row.requiredBoolean(4);
        record.focalLength = row.real(5);
        record.aperture = row.real(6);
        record.shutterSpeed = row.real(7);
        // Added in the same callback as the record, so index i means the same photo in both lists.
        // Skipping a row between the two additions would give photos the models of others.
        const ChosenModels& models = chosen.emplaceBack(ChosenModels{row.int64(8), row.int64(9), row.int64(10)});
        wanted.note(models.camera, models.lens, models.filmStock);
    });
    const PhotoModels models = PhotoModels::load(database, wanted);
    for (qsizetype i = 0; i < records.size(); ++i) {
        PhotoMetadata& record = records[i];
        // The film stock has to be set before the process below, which is looked up from it. The
        // file name goes along for models that have no id.
        record.filmStock = models.filmStock(chosen.at(i).filmStock, record.filename);
        record.camera = models.camera(chosen.at(i).camera, record.filename);
        record.lens = models.lens(chosen.at(i).lens, record.filename);
        record.filmProcess = models.filmProcess(record.filmStock);
    }
    return records;
}

} // namespace

// `values` bind to the placeholders in `clauses`. Even a lone ORDER BY counts as clauses, so such
// a read makes no room beforehand.
QList<PhotoMetadata> PhotoMetadata::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    // Every photo: their count is known before they are read.
    const qsizetype room = clauses.isEmpty()
        ? database.scalar(QStringLiteral("SELECT COUNT(*) FROM \"filmPhoto\"")).toLongLong()
        : 0;
    return fetchRecords(database, clauses, values, room);
}

// `orderClause` follows the WHERE as text, so it can hold an ORDER BY but no further WHERE.
// Without a roll id nothing is queried.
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

// The ids travel as one bound list, however many there are. The records do not follow the order of
// the ids; an id given twice yields one record and an unknown one none, so callers have to match
// by id, not by position.
QList<PhotoMetadata> PhotoMetadata::filterPhotos(Database& database, const QList<std::optional<qint64>>& photoIDs)
{
    return fetchRecords(database, QStringLiteral("WHERE \"m\".\"id\" IN (SELECT value FROM json_each(?))"),
                        {TableRecord::idList(photoIDs)}, photoIDs.size());
}

// Start and step are read afresh from the roll's row, not from the copies of the roll in the
// records. If the roll or either value is absent, the list comes back unchanged.
QList<PhotoMetadata> PhotoMetadata::advanceDates(QList<PhotoMetadata> list, std::optional<qint64> filmRollID,
                                                 Database& database)
{
    const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, filmRollID);
    if (!roll || !roll->captureDate || !roll->dateAdvance)
        return list;
    // Moved, since a second reference to the shared list would make it copy all records at the
    // first write.
    return advanceDates(std::move(list), *roll->captureDate, *roll->dateAdvance);
}

QList<PhotoMetadata> PhotoMetadata::advanceDates(QList<PhotoMetadata> list, const QDateTime& start,
                                                 double stepSeconds)
{
    // The dates are set in file name order, whatever order the list came in. Nothing is saved
    // here: the new dates exist only in the returned list.
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(list), start, stepSeconds);
    return list;
}

// The keys are those fromJson() reads, so a renamed key has to change in both. Models are written
// whole, which lets a record be read back without the catalogue.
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

// The location, file name, roll and `datePinned` are required, the other keys optional. The file
// name is read as written, not derived again from the location as make() does.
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
