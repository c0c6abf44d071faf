/*
 * Builds film rolls from folders or as plain collections, keeps a folder roll's photos in step
 * with its files, and dates photos from the roll's start and step. readDirectoryContents first
 * makes sure that the folder can really be listed, then collects its images, reconciles the photos
 * with them, and steps dates again for the rolls that changed. Dating goes through
 * FilmPhoto::advanceDates when both start and step are set. Rows and JSON follow the same pattern
 * as the photos, with one column order shared by columnNames, columnValues and fromRow.
 */
#include "FilmRoll.h"

#include "FilmPhoto.h"
#include "KeyedDocument.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "RollFolderChanges.h"
#include "RollFolderPresence.h"
#include "StoreLog.h"
#include "StoredPath.h"
#include "TableRecord.h"
#include "UndecodableNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSet>

// The enum value is used as an index, so the list in columnNames() must keep the enum's order.
QString FilmRoll::columnName(Columns column)
{
    return columnNames().at(int(column));
}

// Builds a value only; the disk is not looked at and nothing is stored. The name starts out as the
// folder's name and can later differ from it, while directoryName() keeps following the folder.
FilmRoll FilmRoll::forDirectory(const QString& directory, FileSource source)
{
    FilmRoll roll;
    roll.directoryURL = StoredPath::encode(directory);
    roll.name = StoredPath::fileNameWithoutExtension(*roll.directoryURL);
    roll.fileSource = source;
    return roll;
}

// directoryURL stays unset, and that alone marks a collection: readDirectoryContents refuses such
// a roll, and description() words it differently.
FilmRoll FilmRoll::collection(const QString& rollName, FileSource source)
{
    FilmRoll roll;
    roll.name = rollName;
    roll.fileSource = source;
    return roll;
}

std::optional<QString> FilmRoll::directoryName() const
{
    if (!directoryURL)
        return std::nullopt;
    return StoredPath::fileNameWithoutExtension(*directoryURL);
}

// directoryName() is absent only when directoryURL is, so the dereference below the check holds. A
// collection that has no id yet reads "Film Roll 0".
QString FilmRoll::description() const
{
    if (directoryURL)
        return QStringLiteral("Directory Film Roll (%1)").arg(*directoryName());
    return QStringLiteral("Film Roll %1").arg(id.value_or(0));
}

// Photos point to their roll by id, so a roll without one has none to date and nothing happens.
void FilmRoll::advanceDates(Database& database) const
{
    if (id)
        advanceDates(database, *id, captureDate, dateAdvance);
}

// With both a start and a step the photos are stepped. If either is missing, every unpinned photo
// gets the start itself: a start without a step gives them all the same date, and a step without a
// start clears their dates to NULL.
void FilmRoll::advanceDates(Database& database, qint64 rollID, const std::optional<QDateTime>& start,
                            const std::optional<double>& step)
{
    if (start && step) {
        qCInfo(lcFilmRoll, "Advancing capture dates by %f seconds", *step);
        // The same order as DateAdvancing::fileNameLess: SQLite's BINARY.
        QList<FilmPhoto> photos = FilmPhoto::fetchAll(
            database, QStringLiteral("WHERE \"t\".\"filmRollId\" = ? ORDER BY \"t\".\"filename\""), {rollID});
        // These photos come from the table and so have ids, which lets the call update just their
        // date column.
        FilmPhoto::advanceDates(photos, *start, *step, database);
        return;
    }
    qCInfo(lcFilmRoll, "Setting all unpinned photo capture dates to the roll date");
    // This path bypasses DateAdvancing, which otherwise keeps dates set by hand, so the statement
    // has to spare pinned photos itself.
    database.execute(
        QStringLiteral("UPDATE \"filmPhoto\" SET \"captureDate\" = ? WHERE \"filmRollId\" = ? AND \"datePinned\" = 0"),
        {TableRecord::sqlValue(start), rollID});
}

// Ids without a stored roll drop out in the query. Each roll found takes the full rule of
// advanceDates, including the plain roll date when it has no step.
void FilmRoll::advanced(const QList<qint64>& ids, Database& database)
{
    const QList<FilmRoll> rolls = fetchAll(
        database, QStringLiteral("WHERE \"t\".\"id\" IN (SELECT value FROM json_each(?))"), {TableRecord::idList(ids)});
    for (const FilmRoll& roll : rolls)
        roll.advanceDates(database);
}

// Differs from advanced() for rolls that lack a start or a step: they are left out, so their
// photos keep the dates they have instead of being set to the roll date.
void FilmRoll::advanceDatesAgain(const QSet<qint64>& ids, Database& database)
{
    if (ids.isEmpty())
        return;
    const QList<FilmRoll> rolls = fetchAll(database,
                                           QStringLiteral("WHERE \"t\".\"id\" IN (SELECT value FROM json_each(?)) "
                                                          "AND \"t\".\"captureDate\" IS NOT NULL "
                                                          "AND \"t\".\"dateAdvance\" IS NOT NULL"),
                                           {TableRecord::idList(ids.values())});
    for (const FilmRoll& roll : rolls) {
        // The same order as the roll's own advancing (SQLite's BINARY).
        const QList<FilmPhoto> photos = FilmPhoto::fetchAll(
            database, QStringLiteral("WHERE \"t\".\"filmRollId\" = ? ORDER BY \"t\".\"filename\""), {*roll.id});
        // Stepping keeps the list's order, so the same index in `photos` and `stepped` is the same
        // photo before and after.
        QList<FilmPhoto> stepped = photos;
        // Both dereferences rely on the query above, which lets through only rolls whose two
        // columns are not NULL.
        FilmPhoto::advanceDates(stepped, *roll.captureDate, *roll.dateAdvance);
        // Photos that keep their date are not written: each row written is
        // read again by every view that lists it.
        SqlStatement dateUpdate =
            database.cached(QStringLiteral("UPDATE \"filmPhoto\" SET \"captureDate\" = ? WHERE \"id\" = ?"));
        qsizetype changed = 0;
        for (qsizetype index = 0; index < photos.size(); ++index) {
            const FilmPhoto& photo = stepped.at(index);
            // For example, when 03 joins the frames 01, 02 and 04 and no date is pinned, 01 and 02
            // compare equal and are skipped, while 03 takes its date and 04 moves from two steps
            // after the start to three.
            if (!photo.id || photo.captureDate == photos.at(index).captureDate)
                continue;
            // The statement is reused for each photo and from call to call, so it is reset before
            // new values are bound.
            dateUpdate.reset();
            dateUpdate.bind({TableRecord::sqlValue(photo.captureDate), *photo.id});
            dateUpdate.run();
            ++changed;
        }
        if (changed > 0)
            qCInfo(lcFilmRoll, "Advancing capture dates by %f seconds again: %lld photos take new dates",
                   *roll.dateAdvance, static_cast<long long>(changed));
    }
}

// Returns the scans whose names could not be read, for the caller to report. An empty list can
// also mean that the roll has no folder or no id, which is only logged; a folder that cannot be
// listed throws StoreError instead. The presence check, the listing and the file identities all
// come before reconcile, so a failure there leaves the photos alone.
QStringList FilmRoll::readDirectoryContents(Database& database) const
{
    if (!directoryURL) {
        qCCritical(lcFilmRoll, "Can't refresh directory when none is set");
        return {};
    }
    // The id ties photos to the roll, so without it the images found could not be assigned.
    if (!id) {
        qCCritical(lcFilmRoll, "Can't refresh the directory of a roll that hasn't been saved yet");
        return {};
    }
    qCInfo(lcFilmRoll, "Refreshing contents of directory %s", qUtf8Printable(StoredPath::lastPathComponent(*directoryURL)));

    const QFileInfo folderInfo(*directoryURL);
    QDir folder(*directoryURL);
    // An empty mount point where the roll's drive was is no emptied folder:
    // listing it would take every photo from the roll.
    const RollFolderPresence presence = RollFolderPresence::of(database, *id);
    const bool away = presence.stateOf(*directoryURL) != RollFolderPresence::State::there;
    // QDir gives an empty list for a folder it cannot read, which would look just like a folder
    // without scans. Throwing here keeps that from reaching reconcile.
    if (away || !folderInfo.isDir() || !folderInfo.isReadable() || !folder.isReadable())
        throw StoreError(StoreError::Kind::folderListing,
                         QStringLiteral("The folder %1 could not be listed.").arg(*directoryURL));
    // Done only after the checks above, so a mount is recorded only for a folder that was found
    // and could be read.
    if (const std::optional<QString> mount = presence.mountToRecord(*directoryURL))
        RollFolderPresence::recordMount(database, *id, *mount);
    // Direct entries only; without QDir::Hidden, dot files and hidden entries
    // are left out.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // The listing and the identities of its images are read before
    // anything changes; what changed comes in by the files' identities, so
    // scans renamed since take their photos along, and the photos of files
    // that are gone keep their values for when the files come back
    // (DepartedPhotos). Photos of scans in subfolders leave: a roll holds
    // the images directly in its folder.
    QStringList images;
    // Subfolders are in the listing too, but fromImage turns them down with a log line, as it does
    // other files that are no scans. What is kept is the encoded url, not the path as listed.
    for (const QFileInfo& entry : entries) {
        if (const std::optional<FilmPhoto> photo = FilmPhoto::fromImage(entry.absoluteFilePath(), id))
            images.append(photo->url);
    }
    const QSet<qint64> changedRolls = RollFolderChanges::reconcile(
        database, *id, *directoryURL, RollFolderChanges::identify(images));
    // Comes after reconcile because added, renamed or removed scans shift the file-name order that
    // the steps follow. If no roll changed, the call returns at once.
    advanceDatesAgain(changedRolls, database);

    // Files the listing cannot name at all are left out; the caller says so.
    QStringList leftOut = UndecodableNames::filesIn(*directoryURL);
    // The same name rule as for listed files, so an unreadable name is reported only if the file
    // would have counted as a scan.
    leftOut.removeIf([](const QString& scan) { return !FilmPhoto::hasImageName(scan); });
    for (const QString& scan : std::as_const(leftOut)) {
        qCWarning(lcFilmRoll, "Left out %s of %s: its name is not valid UTF-8; it must be renamed",
                  qUtf8Printable(scan), qUtf8Printable(StoredPath::lastPathComponent(*directoryURL)));
    }
    return leftOut;
}

// No order is asked for, so callers that need file-name order must sort; the dating methods fetch
// with their own ORDER BY.
QList<FilmPhoto> FilmRoll::images(Database& database) const
{
    if (!id)
        return {};
    return FilmPhoto::fetchAll(database, QStringLiteral("WHERE \"t\".\"filmRollId\" = ?"), {*id});
}

std::optional<RKFilmStock> FilmRoll::filmStock(Database& database) const
{
    return RKFilmStock::fetchOne(database, filmStockID);
}

std::optional<RKCamera> FilmRoll::camera(Database& database) const
{
    return RKCamera::fetchOne(database, cameraID);
}

std::optional<RKLens> FilmRoll::lens(Database& database) const
{
    return RKLens::fetchOne(database, lensID);
}

// The method is const, so an id given to a new row does not appear in this value.
void FilmRoll::save(Database& database) const
{
    TableRecord::save(database, *this);
}

void FilmRoll::insert(Database& database) const
{
    TableRecord::insert(database, *this);
}

std::optional<FilmRoll> FilmRoll::fetchOne(Database& database, std::optional<qint64> rollID)
{
    return TableRecord::fetchOne<FilmRoll>(database, rollID);
}

QList<FilmRoll> FilmRoll::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    return TableRecord::fetchAll<FilmRoll>(database, clauses, values);
}

// columnValues and fromRow go by these positions: "captureDate" is entry 6 and is read from first
// + 6. A column added in the middle shifts all later offsets there.
const QStringList& FilmRoll::columnNames()
{
    static const QStringList names{
        QStringLiteral("id"),          QStringLiteral("directoryURL"), QStringLiteral("name"),
        QStringLiteral("filmStockID"), QStringLiteral("cameraID"),     QStringLiteral("lensID"),
        QStringLiteral("captureDate"), QStringLiteral("dateAdvance"),  QStringLiteral("focalLength"),
        QStringLiteral("aperture"),    QStringLiteral("shutterSpeed"), QStringLiteral("exposureCompensation"),
        QStringLiteral("fileSource")};
    return names;
}

QVariantList FilmRoll::columnValues() const
{
    using TableRecord::sqlValue;
    // Encoding needs a folder to work on, so a collection is handled apart and gets an empty
    // QVariant, which is stored as NULL.
    const QVariant folder = directoryURL ? QVariant(StoredPath::encode(*directoryURL)) : QVariant();
    return {sqlValue(id),       folder,
            name,               sqlValue(filmStockID),
            sqlValue(cameraID), sqlValue(lensID),
            sqlValue(captureDate), sqlValue(dateAdvance),
            sqlValue(focalLength), sqlValue(aperture),
            sqlValue(shutterSpeed), exposureCompensation,
            qint64(ExifValues::rawValue(fileSource))};
}

namespace {

// Keeps an absent folder absent, so a collection read from a row or from JSON stays a collection.
std::optional<QString> decodeFolder(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    return StoredPath::decodeStored(*stored);
}

} // namespace

// `first` is the index of the id column, so a roll can be read from the middle of a wider row. The
// file source is stored as a number and turned back into its enum value here.
FilmRoll FilmRoll::fromRow(const SqlStatement& row, int first)
{
    return FilmRoll{
        .id = row.int64(first),
        .directoryURL = decodeFolder(row.text(first + 1)),
        .name = row.requiredText(first + 2),
        .filmStockID = row.int64(first + 3),
        .cameraID = row.int64(first + 4),
        .lensID = row.int64(first + 5),
        .captureDate = row.date(first + 6),
        .dateAdvance = row.real(first + 7),
        .focalLength = row.real(first + 8),
        .aperture = row.real(first + 9),
        .shutterSpeed = row.real(first + 10),
        // The column's default; NULL only in rows written by hand.
        .exposureCompensation = row.real(first + 11).value_or(0),
        .fileSource = ExifValues::fromCode<FileSource>(row.requiredInt64(first + 12)),
    };
}

// The location is encoded and the file source written as its raw number; fromJson undoes both, so
// the two must change together.
nlohmann::json FilmRoll::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    // Always present, null for a collection.
    document["directoryURL"] = directoryURL ? Json(text(StoredPath::encode(*directoryURL))) : Json();
    document["name"] = text(name);
    putOptional(document, "filmStockID", filmStockID);
    putOptional(document, "cameraID", cameraID);
    putOptional(document, "lensID", lensID);
    putOptional(document, "captureDate", captureDate);
    putOptional(document, "dateAdvance", dateAdvance);
    putOptional(document, "focalLength", focalLength);
    putOptional(document, "aperture", aperture);
    putOptional(document, "shutterSpeed", shutterSpeed);
    document["exposureCompensation"] = exposureCompensation;
    document["fileSource"] = ExifValues::rawValue(fileSource);
    return document;
}

// Stricter than fromRow in one place: exposureCompensation is required here, while a NULL in the
// column reads as 0.
FilmRoll FilmRoll::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    return FilmRoll{
        .id = optionalInteger(document, "id"),
        // A property list cannot hold the null of a collection, so a missing
        // key reads as no folder too.
        .directoryURL = decodeFolder(optionalText(document, "directoryURL")),
        .name = requiredText(document, "name"),
        .filmStockID = optionalInteger(document, "filmStockID"),
        .cameraID = optionalInteger(document, "cameraID"),
        .lensID = optionalInteger(document, "lensID"),
        .captureDate = optionalDate(document, "captureDate"),
        .dateAdvance = optionalDouble(document, "dateAdvance"),
        .focalLength = optionalDouble(document, "focalLength"),
        .aperture = optionalDouble(document, "aperture"),
        .shutterSpeed = optionalDouble(document, "shutterSpeed"),
        .exposureCompensation = requiredDouble(document, "exposureCompensation"),
        .fileSource = ExifValues::fromCode<FileSource>(requiredInteger(document, "fileSource")),
    };
}

size_t qHash(const FilmRoll& roll, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, roll.id.value_or(-1));
    seed = combine(seed, roll.directoryURL.value_or(QString()));
    seed = combine(seed, roll.name);
    seed = combine(seed, roll.filmStockID.value_or(-1));
    seed = combine(seed, roll.cameraID.value_or(-1));
    seed = combine(seed, roll.lensID.value_or(-1));
    seed = combine(seed, roll.captureDate.value_or(QDateTime()));
    seed = combine(seed, roll.dateAdvance.value_or(0));
    seed = combine(seed, roll.exposureCompensation);
    seed = combine(seed, ExifValues::rawValue(roll.fileSource));
    return seed;
}
