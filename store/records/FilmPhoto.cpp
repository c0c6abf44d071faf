/*
 * Turns scan files into photo values, carries those values between memory, database rows and JSON,
 * and steps their capture dates. A file comes in through fromImage, which checks the disk and the
 * name before fromFilePath fills in location, file name and roll. Row access is handed to
 * TableRecord, while columnNames, columnValues and fromRow must agree on one column order.
 * Locations are encoded on the way out and decoded on the way in, for rows and JSON alike.
 * DateAdvancing decides order and dates; the database form of advanceDates adds the saving.
 */
#include "FilmPhoto.h"

#include "DateAdvancing.h"
#include "FilmProcess.h"
#include "FilmRoll.h"
#include "KeyedDocument.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "StoreLog.h"
#include "StoredPath.h"
#include "TableRecord.h"
#include "Transaction.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QMimeDatabase>

#include <algorithm>

// The enum value is the index into columnNames(), so both must keep the same order:
// Columns::captureDate is 7, and entry 7 there is "captureDate".
QString FilmPhoto::columnName(Columns column)
{
    return columnNames().at(int(column));
}

FilmPhoto FilmPhoto::fromFilePath(const QString& path, std::optional<qint64> rollID)
{
    FilmPhoto photo;
    photo.url = StoredPath::encode(path);
    // Taken from the encoded url, not from `path`, so that the two fields of a photo come from the
    // same text.
    photo.filename = StoredPath::fileNameWithoutExtension(photo.url);
    photo.filmRollID = rollID;
    return photo;
}

namespace {

// The content type the file's extension declares; the file is not opened.
QMimeType declaredType(const QString& path)
{
    static const QMimeDatabase mimeDatabase;
    // An extension that no pattern knows gives Qt's default type, application/octet-stream, which
    // isImageType turns down.
    return mimeDatabase.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
}

// A type also counts when one of its ancestors is an image type, even if its own name starts
// differently. The own name needs its separate test because allAncestors() does not include the
// type itself.
bool isImageType(const QMimeType& type)
{
    const auto isImageName = [](const QString& name) { return name.startsWith(QStringLiteral("image/")); };
    const QStringList ancestors = type.allAncestors();
    return isImageName(type.name()) || std::any_of(ancestors.begin(), ancestors.end(), isImageName);
}

bool isHiddenName(const QString& path)
{
    return StoredPath::lastPathComponent(path).startsWith(u'.');
}

} // namespace

bool FilmPhoto::hasImageName(const QString& path)
{
    return !isHiddenName(path) && isImageType(declaredType(path));
}

std::optional<FilmPhoto> FilmPhoto::fromImage(const QString& path, std::optional<qint64> rollID)
{
    const QString name = StoredPath::lastPathComponent(path);
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone ends here too.
    if (!info.exists()) {
        qCCritical(lcFilmPhoto, "Failed to read resource values for %s", qUtf8Printable(name));
        return std::nullopt;
    }
    // Needed besides the name test: a folder called "roll.jpg" would pass hasImageName, which
    // looks at the name alone.
    if (info.isDir()) {
        qCCritical(lcFilmPhoto, "%s is inode/directory, not an image", qUtf8Printable(name));
        return std::nullopt;
    }
    if (!hasImageName(path)) {
        // hasImageName does not tell which of its two conditions failed, so the hidden test is
        // asked again to pick the log line.
        if (isHiddenName(path))
            qCCritical(lcFilmPhoto, "%s is hidden, not a scan", qUtf8Printable(name));
        else
            qCCritical(lcFilmPhoto, "%s is %s, not an image", qUtf8Printable(name),
                       qUtf8Printable(declaredType(path).name()));
        return std::nullopt;
    }
    return fromFilePath(path, rollID);
}

// All ids travel as one JSON array in a single parameter, so the SQL text is the same for any
// number of them. Because of the IN, a repeated id gives its photo once and an id without a row
// gives nothing. There is no ORDER BY, so the result must not be paired with `ids` by position.
QStringList FilmPhoto::fileURLs(Database& database, const QList<std::optional<qint64>>& ids)
{
    QStringList urls;
    database.forEachRow(
        QStringLiteral("SELECT \"url\" FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?))"),
        {TableRecord::idList(ids)}, [&](const SqlStatement& row) {
            urls << StoredPath::decodeStored(row.requiredText(0));
        });
    return urls;
}

// The path is encoded first because the "url" column holds the encoded form; a plain path could
// miss its row.
QSet<qint64> FilmPhoto::deleteOne(Database& database, const QString& path)
{
    return rollsChangedBy(database, QStringLiteral("DELETE FROM \"filmPhoto\" WHERE \"url\" = ? RETURNING \"filmRollId\""),
                          {StoredPath::encode(path)});
}

// Reads the roll from the first returned column, so RETURNING must name it first. Several photos
// of one roll fold into one entry. A photo without a roll returns NULL and is skipped, so an empty
// set can also mean that only such photos changed.
QSet<qint64> FilmPhoto::rollsChangedBy(Database& database, const QString& sql, const QVariantList& values)
{
    QSet<qint64> rolls;
    database.forEachRow(sql, values, [&](const SqlStatement& row) {
        if (const std::optional<qint64> roll = row.int64(0))
            rolls.insert(*roll);
    });
    return rolls;
}

// inFileNameOrder gives pointers into `photos`, so apply writes the new dates straight into the
// list while its order stays as it was.
void FilmPhoto::advanceDates(QList<FilmPhoto>& photos, const QDateTime& start, double stepSeconds)
{
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(photos), start, stepSeconds);
}

void FilmPhoto::advanceDates(QList<FilmPhoto>& photos, const QDateTime& start, double stepSeconds,
                             Database& database)
{
    qCInfo(lcFilmPhoto, "Advancing the dates of %ld photos by %f seconds starting at %s.", long(photos.size()),
           stepSeconds, qUtf8Printable(start.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"))));
    // The stepping works on a copy, and the caller's list is replaced only after the savepoint is
    // released. The pointers in `ordered` point into `stepped`, so that list must not grow, shrink
    // or be reordered while they are in use.
    QList<FilmPhoto> stepped = photos;
    const QList<FilmPhoto*> ordered = DateAdvancing::inFileNameOrder(stepped);
    DateAdvancing::apply(ordered, start, stepSeconds);
    Savepoint savepoint(database);
    // Stepping changes the dates alone, so a stored photo gets a one-column
    // update; a full-row save would rewrite every index and foreign key of
    // the photo for each of a roll's frames.
    SqlStatement dateUpdate =
        database.prepare(QStringLiteral("UPDATE \"filmPhoto\" SET \"captureDate\" = ? WHERE \"id\" = ?"));
    for (const FilmPhoto* photo : ordered) {
        // Without an id there is no row for the update to find, so the whole photo is saved.
        // save() is const, so the photo in the list still has no id afterwards.
        if (!photo->id) {
            photo->save(database);
            continue;
        }
        // SQLite refuses new bindings on a statement that has run and was not reset, so the reset
        // comes before each bind.
        dateUpdate.reset();
        dateUpdate.bind({TableRecord::sqlValue(photo->captureDate), *photo->id});
        dateUpdate.run();
        // SQLite counts a matched row even when the date stays the same, so zero means that no row
        // has this id. The whole photo is then saved instead of its date being dropped.
        if (database.changes() == 0)
            photo->save(database);
    }
    savepoint.release();
    photos = stepped;
}

std::optional<FilmRoll> FilmPhoto::filmRoll(Database& database) const
{
    return FilmRoll::fetchOne(database, filmRollID);
}

std::optional<RKFilmStock> FilmPhoto::filmStock(Database& database) const
{
    return RKFilmStock::fetchOne(database, filmStockID);
}

std::optional<RKCamera> FilmPhoto::camera(Database& database) const
{
    return RKCamera::fetchOne(database, cameraID);
}

std::optional<RKLens> FilmPhoto::lens(Database& database) const
{
    return RKLens::fetchOne(database, lensID);
}

// A photo holds no process of its own; it is reached through the film stock. Only the photo's own
// filmStockID is followed here, not the stock of its roll.
std::optional<FilmProcess> FilmPhoto::filmProcess(Database& database) const
{
    const std::optional<RKFilmStock> stock = filmStock(database);
    if (!stock)
        return std::nullopt;
    return stock->process(database);
}

// The method is const, so an id given to a new row does not appear in this value.
void FilmPhoto::save(Database& database) const
{
    TableRecord::save(database, *this);
}

void FilmPhoto::insert(Database& database) const
{
    TableRecord::insert(database, *this);
}

std::optional<FilmPhoto> FilmPhoto::fetchOne(Database& database, std::optional<qint64> photoID)
{
    return TableRecord::fetchOne<FilmPhoto>(database, photoID);
}

// The clauses follow the table's alias "t", as the queries in FilmRoll do, and `values` fill their
// question marks in order.
QList<FilmPhoto> FilmPhoto::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    return TableRecord::fetchAll<FilmPhoto>(database, clauses, values);
}

// The order is shared with the Columns enum, columnValues and the offsets in fromRow; a new column
// must go to the same position in all four. SQL elsewhere may write "filmRollId", since SQLite
// ignores case in column names.
const QStringList& FilmPhoto::columnNames()
{
    static const QStringList names{
        QStringLiteral("id"),          QStringLiteral("url"),         QStringLiteral("filename"),
        QStringLiteral("filmRollID"),  QStringLiteral("filmStockID"), QStringLiteral("cameraID"),
        QStringLiteral("lensID"),      QStringLiteral("captureDate"), QStringLiteral("datePinned"),
        QStringLiteral("focalLength"), QStringLiteral("aperture"),    QStringLiteral("shutterSpeed")};
    return names;
}

QVariantList FilmPhoto::columnValues() const
{
    using TableRecord::sqlValue;
    // Encoding happens here again, so a url assigned directly to the field is also written in
    // stored form.
    return {sqlValue(id),          StoredPath::encode(url), filename,          sqlValue(filmRollID),
            sqlValue(filmStockID), sqlValue(cameraID),      sqlValue(lensID),  sqlValue(captureDate),
            datePinned,            sqlValue(focalLength),   sqlValue(aperture), sqlValue(shutterSpeed)};
}

namespace {


} // namespace

// `first` is where the photo's columns begin, so it can be read out of a wider row: with first =
// 12, captureDate comes from column 19. Location, file name and the pinned flag are required; the
// other columns may be NULL and then stay absent.
FilmPhoto FilmPhoto::fromRow(const SqlStatement& row, int first)
{
    return FilmPhoto{
        .id = row.int64(first),
        .url = StoredPath::decodeStored(row.requiredText(first + 1)),
        .filename = row.requiredText(first + 2),
        .filmRollID = row.int64(first + 3),
        .filmStockID = row.int64(first + 4),
        .cameraID = row.int64(first + 5),
        .lensID = row.int64(first + 6),
        .captureDate = row.date(first + 7),
        .datePinned = row.requiredBoolean(first + 8),
        .focalLength = row.real(first + 9),
        .aperture = row.real(first + 10),
        .shutterSpeed = row.real(first + 11),
    };
}

// fromJson reads the same keys back, so a key renamed here must be renamed there as well.
nlohmann::json FilmPhoto::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    document["url"] = text(StoredPath::encode(url));
    document["filename"] = text(filename);
    putOptional(document, "filmRollID", filmRollID);
    putOptional(document, "filmStockID", filmStockID);
    putOptional(document, "cameraID", cameraID);
    putOptional(document, "lensID", lensID);
    putOptional(document, "captureDate", captureDate);
    document["datePinned"] = datePinned;
    putOptional(document, "focalLength", focalLength);
    putOptional(document, "aperture", aperture);
    putOptional(document, "shutterSpeed", shutterSpeed);
    return document;
}

// Only "url", "filename" and "datePinned" are required keys; the remaining fields are read as
// optional.
FilmPhoto FilmPhoto::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    return FilmPhoto{
        .id = optionalInteger(document, "id"),
        .url = StoredPath::decodeStored(requiredText(document, "url")),
        .filename = requiredText(document, "filename"),
        .filmRollID = optionalInteger(document, "filmRollID"),
        .filmStockID = optionalInteger(document, "filmStockID"),
        .cameraID = optionalInteger(document, "cameraID"),
        .lensID = optionalInteger(document, "lensID"),
        .captureDate = optionalDate(document, "captureDate"),
        .datePinned = requiredBool(document, "datePinned"),
        .focalLength = optionalDouble(document, "focalLength"),
        .aperture = optionalDouble(document, "aperture"),
        .shutterSpeed = optionalDouble(document, "shutterSpeed"),
    };
}

// Both names are brought to NFC before the comparison: "é" as U+00E9 and as "e" plus U+0301 become
// the same text, so neither sorts before the other.
bool FilmPhoto::filenameLess(const FilmPhoto& left, const FilmPhoto& right)
{
    const QString a = left.filename.normalized(QString::NormalizationForm_C);
    const QString b = right.filename.normalized(QString::NormalizationForm_C);
    return DateAdvancing::fileNameLess(a, b);
}

// Equal photos have equal urls, so this agrees with operator==. Two states of one photo that
// differ only in their dates share a hash and are told apart by the comparison.
size_t qHash(const FilmPhoto& photo, size_t seed)
{
    return qHash(photo.url, seed);
}
