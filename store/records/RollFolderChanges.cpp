#include "RollFolderChanges.h"

#include "Database.h"
#include "DatabaseQueue.h"
#include "DepartedPhotos.h"
#include "FileArrivals.h"
#include "FilmPhoto.h"
#include "PhotoIdentities.h"
#include "SqlStatement.h"
#include "StoredPath.h"
#include "TableRecord.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace RollFolderChanges {

namespace {

// Whether the change, made for the roll bound as ?1, answers by location
// for a photo at `location` (an SQL expression) of the roll "r": any roll's
// whose folder does not hold the location, and with `ownRoll` the roll's
// own. A folder is stored with or without its final "/".
QString answersFor(const QString& location, bool ownRoll)
{
    return QStringLiteral("(%2 \"r\".\"directoryURL\" IS NULL "
                          "OR substr(%1, 1, length(rtrim(\"r\".\"directoryURL\", '/')) + 1) "
                          "<> rtrim(\"r\".\"directoryURL\", '/') || '/')")
        .arg(location, ownRoll ? QStringLiteral("\"r\".\"id\" = ?1 OR") : QStringLiteral("(\"r\".\"id\" <> ?1) AND ("))
        + (ownRoll ? QString() : QStringLiteral(")"));
}

// The ids of the photos `condition` selects (over "p", with ?1 the roll
// the change is made for) that the change answers for.
QList<qint64> answeredPhotos(Database& database, const QString& condition, const QVariantList& values, bool ownRoll)
{
    QList<qint64> ids;
    database.forEachRow(QStringLiteral("SELECT \"p\".\"id\" FROM \"filmPhoto\" AS \"p\" "
                                       "JOIN \"filmRoll\" AS \"r\" ON \"r\".\"id\" = \"p\".\"filmRollId\" WHERE %1 AND %2")
                            .arg(condition, answersFor(QStringLiteral("\"p\".\"url\""), ownRoll)),
        values, [&](const SqlStatement& row) { ids.append(row.requiredInt64(0)); });
    return ids;
}

QString folderPrefix(const QString& folder)
{
    const QString stored = StoredPath::encode(folder);
    return stored.endsWith(u'/') ? stored : stored + u'/';
}

// The stored form of the roll's folder with its final "/"; nothing for a
// collection.
std::optional<QString> rollFolder(Database& database, qint64 roll)
{
    const QVariant folder
        = database.scalar(QStringLiteral("SELECT \"directoryURL\" FROM \"filmRoll\" WHERE \"id\" = ?"), {roll});
    if (folder.isNull() || !folder.isValid())
        return std::nullopt;
    const QString stored = folder.toString();
    return stored.endsWith(u'/') ? stored : stored + u'/';
}

// Whether the roll may hold the file at the stored location: a collection
// any, a folder roll those directly inside its folder.
bool mayHold(const std::optional<QString>& folder, const QString& stored)
{
    return !folder || (stored.startsWith(*folder) && stored.indexOf(u'/', folder->size()) < 0);
}

// Moves the photos `match` selects (with ?1 the roll the change is made for)
// of the other rolls that the change answers for, as `assignments` sets
// their location; gives the rolls whose photos moved.
QSet<qint64> moveOthers(Database& database, const QString& assignments, const QString& match, const QVariantList& values)
{
    return FilmPhoto::rollsChangedBy(database,
        QStringLiteral("UPDATE \"filmPhoto\" SET %1 WHERE %2 AND EXISTS (SELECT 1 FROM \"filmRoll\" AS \"r\" "
                       "WHERE \"r\".\"id\" = \"filmPhoto\".\"filmRollId\" AND %3) RETURNING \"filmRollId\"")
            .arg(assignments, match, answersFor(QStringLiteral("\"filmPhoto\".\"url\""), false)),
        values);
}

void movePhoto(Database& database, qint64 photo, const QString& stored)
{
    database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET \"url\" = ?, \"filename\" = ? WHERE \"id\" = ?"),
        {stored, StoredPath::fileNameWithoutExtension(stored), photo});
}

QSet<qint64> depart(Database& database, qint64 photo)
{
    return DepartedPhotos::remove(database, {photo}, QDateTime::currentDateTimeUtc());
}

// The other rolls get back what they kept for the location.
QSet<qint64> arrivedForOthers(Database& database, qint64 roll, const QString& stored)
{
    QSet<qint64> keeping = DepartedPhotos::rollsKeeping(database, stored);
    keeping.remove(roll);
    if (keeping.isEmpty())
        return {};
    QSet<qint64> answered;
    database.forEachRow(QStringLiteral("SELECT \"r\".\"id\" FROM \"filmRoll\" AS \"r\" "
                                       "WHERE \"r\".\"id\" IN (SELECT value FROM json_each(?2)) AND %1")
                            .arg(answersFor(QStringLiteral("?3"), false)),
        {roll, TableRecord::idList(keeping.values()), stored},
        [&](const SqlStatement& row) { answered.insert(row.requiredInt64(0)); });
    return DepartedPhotos::bringBack(database, {stored}, answered);
}

// A new photo of the file; the table ignores a second photo of it in the roll.
QSet<qint64> insertNew(Database& database, qint64 roll, const QString& stored, const std::optional<FileIdentity>& identity)
{
    QVariantList values{roll, stored, StoredPath::fileNameWithoutExtension(stored)};
    values.append(PhotoIdentities::columnValues(identity));
    database.execute(QStringLiteral("INSERT INTO \"filmPhoto\" (\"filmRollId\", \"url\", \"filename\", \"fileDevice\", "
                                    "\"fileInode\", \"fileSize\", \"fileModified\", \"fileBorn\", \"fileFingerprint\") "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    return database.changes() > 0 ? QSet<qint64>{roll} : QSet<qint64>{};
}

// Files under the names of the roll's photos that the listing passes over
// but that an arriving file may be: whether such a name still holds its
// look-alike tells a rename from a reused inode.
QList<FileArrivals::Arriving> filesAtOtherNames(const Listing& listing, const QList<FileArrivals::Known>& photos)
{
    QSet<QString> listed;
    for (const ListedFile& file : listing)
        listed.insert(file.path);
    QList<FileArrivals::Arriving> there;
    for (const FileArrivals::Known& photo : photos) {
        if (!photo.identity || listed.contains(photo.stored))
            continue;
        const bool mayBeArriving = std::any_of(listing.begin(), listing.end(), [&](const ListedFile& file) {
            return file.identity && FileArrivals::mayBe(*file.identity, *photo.identity);
        });
        if (!mayBeArriving)
            continue;
        const std::optional<QString> path = StoredPath::decode(photo.stored);
        if (const std::optional<FileIdentity> identity = path ? FileIdentity::of(*path) : std::nullopt)
            there.append({photo.stored, identity});
    }
    return there;
}

// The photos move to their files' new names: through names of their own
// first where several move, since one may take the name another leaves.
void moveAll(Database& database, const QList<std::pair<qint64, QString>>& moves)
{
    if (moves.size() > 1) {
        for (const auto& [photo, stored] : moves)
            movePhoto(database, photo, QStringLiteral("moving:%1").arg(photo));
    }
    for (const auto& [photo, stored] : moves)
        movePhoto(database, photo, stored);
}

// Up to this many arriving files are decided from the rows they may be.
constexpr qsizetype fewFiles = 16;

// Gives the listed file, where it has no fingerprint yet, the one recorded
// for it unchanged, else the one read from it now where it decides what the
// file is, or with `readAny`.
// Gives the fingerprint to a listed file where it counts (Contents). False
// when the file went since it was listed (renamed or deleted as the folder
// moved on): what it was is left to its own event, since a file decided by
// its size and time alone may be taken for any of its look-alikes.
bool completeContents(ListedFile& file, const FileArrivals::Contents& contents, bool readAny)
{
    if (!file.identity || file.identity->fingerprint)
        return true;
    const FileArrivals::Arriving arriving{file.path, file.identity};
    if (const std::optional<qint64> recorded = contents.recorded(arriving)) {
        file.identity->fingerprint = recorded;
        return true;
    }
    if (!readAny && !contents.decides(arriving))
        return true;
    const std::optional<QString> path = StoredPath::decode(file.path);
    if (!path)
        return true;
    file.identity = file.identity->withContentsOf(*path);
    return file.identity->fingerprint || FileIdentity::of(*path);
}

// The identity of a file looked at alone, with a fingerprint: the one
// recorded where the file is the one recorded, unchanged; else read now.
FileIdentity withContents(const QString& path, const FileIdentity& identity, const std::optional<FileIdentity>& recorded)
{
    if (recorded && recorded->fingerprint && identity.isUnchanged(*recorded)) {
        FileIdentity known = identity;
        known.fingerprint = recorded->fingerprint;
        return known;
    }
    return identity.withContentsOf(path);
}

// The listed files (stored locations, each directly in the roll's folder)
// join the roll as FileArrivals decides, every file at once.
QSet<qint64> arriveAll(Database& database, qint64 roll, const Listing& files)
{
    if (files.isEmpty())
        return {};
    Listing listing;
    for (const ListedFile& file : files)
        listing.append({StoredPath::encode(file.path), file.identity});
    // A few files (the ones the watch heard of) are decided from the rows
    // they may be alone; a roll whose folder fills with thousands of scans
    // one by one is not read whole for each of them.
    std::optional<PhotoIdentities::Candidates> near;
    if (listing.size() < fewFiles) {
        QList<std::pair<QString, std::optional<FileIdentity>>> arrivingFiles;
        for (const ListedFile& file : listing)
            arrivingFiles.append({file.path, file.identity});
        near = PhotoIdentities::Candidates::of(arrivingFiles);
    }
    QList<FileArrivals::Known> photos;
    QHash<qint64, QString> storedOf;
    for (const PhotoIdentities::Stored& photo :
        near ? PhotoIdentities::ofRoll(database, roll, *near) : PhotoIdentities::ofRoll(database, roll)) {
        photos.append({photo.id, photo.url, photo.identity, 0});
        storedOf.insert(photo.id, photo.url);
    }
    const QList<FileArrivals::Known> kept
        = near ? DepartedPhotos::keptIn(database, roll, *near) : DepartedPhotos::keptIn(database, roll);
    const std::optional<QString> sample = StoredPath::decode(listing.first().path);
    const bool ignoreCase = sample && namesIgnoreCase(*sample);
    // A listing read before the transaction has its fingerprints already
    // (readContents). Any other reads here those that decide, and a few
    // files the watch heard of are read whole; a long listing's others are
    // recorded later, by a listing read outside the catalogue's write.
    const FileArrivals::Contents contents(photos, kept, ignoreCase);
    const bool readAll = listing.size() < fewFiles;
    for (qsizetype index = listing.size(); index-- > 0;) {
        if (!completeContents(listing[index], contents, readAll))
            listing.removeAt(index);
    }
    if (listing.isEmpty())
        return {};
    QList<FileArrivals::Arriving> arriving;
    for (const ListedFile& file : listing)
        arriving.append({file.path, file.identity});
    const FileArrivals::Outcome outcome
        = FileArrivals::decide(arriving, filesAtOtherNames(listing, photos), photos, kept, ignoreCase);

    QSet<qint64> changed = DepartedPhotos::remove(database, outcome.displaced, QDateTime::currentDateTimeUtc());
    QList<std::pair<qint64, QString>> moves;
    using Kind = FileArrivals::Decision::Kind;
    for (qsizetype index = 0; index < listing.size(); ++index) {
        const FileArrivals::Decision& decision = outcome.decisions[index];
        if (decision.kind == Kind::moved)
            moves.append({decision.known, listing[index].path});
    }
    moveAll(database, moves);
    if (!moves.isEmpty())
        changed.insert(roll);
    // Values kept for a file come back before a new photo takes a name:
    // inserting it must find nothing kept there that another file takes.
    for (const bool fresh : {false, true}) {
        for (qsizetype index = 0; index < listing.size(); ++index) {
            const FileArrivals::Decision& decision = outcome.decisions[index];
            if ((decision.kind == Kind::fresh) != fresh)
                continue;
            const QString& stored = listing[index].path;
            const std::optional<FileIdentity>& identity = listing[index].identity;
            switch (decision.kind) {
            case Kind::unchanged:
                break;
            case Kind::recorded:
                // Where names ignore case, the photo takes the name's spelling now.
                if (storedOf.value(decision.known) != stored) {
                    movePhoto(database, decision.known, stored);
                    changed.insert(roll);
                }
                PhotoIdentities::record(database, decision.known, identity);
                break;
            case Kind::moved:
                PhotoIdentities::record(database, decision.known, identity);
                break;
            case Kind::broughtBack:
                if (DepartedPhotos::bringBackAt(database, decision.known, stored, identity))
                    changed.insert(roll);
                break;
            case Kind::fresh:
                changed.unite(insertNew(database, roll, stored, identity));
                break;
            }
        }
    }
    for (const ListedFile& file : listing)
        changed.unite(arrivedForOthers(database, roll, file.path));
    return changed;
}

} // namespace

Listing identify(const QStringList& paths)
{
    Listing listing;
    listing.reserve(paths.size());
    for (const QString& path : paths)
        listing.append({path, FileIdentity::of(path)});
    return listing;
}

void readContents(DatabaseQueue& queue, qint64 roll, Listing& listing, Reading reading)
{
    if (listing.isEmpty())
        return;
    QList<FileArrivals::Known> photos;
    QList<FileArrivals::Known> kept;
    queue.read([&](Database& database) {
        for (const PhotoIdentities::Stored& photo : PhotoIdentities::ofRoll(database, roll))
            photos.append({photo.id, photo.url, photo.identity, 0});
        kept = DepartedPhotos::keptIn(database, roll);
    });
    const FileArrivals::Contents contents(photos, kept, namesIgnoreCase(listing.first().path));
    for (qsizetype index = listing.size(); index-- > 0;) {
        // Listed by path; decided by stored location.
        ListedFile stored{StoredPath::encode(listing[index].path), listing[index].identity};
        if (completeContents(stored, contents, reading == Reading::all))
            listing[index].identity = stored.identity;
        else
            listing.removeAt(index);
    }
}

QSet<qint64> filesLeft(Database& database, qint64 roll, const QStringList& storedFiles,
    QList<DepartedPhotos::Unkept>* unkept)
{
    if (storedFiles.isEmpty())
        return {};
    const QList<qint64> ids = answeredPhotos(database,
        QStringLiteral("\"p\".\"url\" IN (SELECT value FROM json_each(?2))"), {roll, TableRecord::textList(storedFiles)},
        true);
    return DepartedPhotos::remove(database, ids, QDateTime::currentDateTimeUtc(), unkept);
}

QSet<qint64> folderLeft(Database& database, qint64 roll, const QString& folder)
{
    const QList<qint64> ids = answeredPhotos(
        database, QStringLiteral("substr(\"p\".\"url\", 1, length(?2)) = ?2"), {roll, folderPrefix(folder)}, true);
    return DepartedPhotos::remove(database, ids, QDateTime::currentDateTimeUtc());
}

QSet<qint64> fileArrived(Database& database, qint64 roll, const QString& file)
{
    const QString stored = StoredPath::encode(file);
    if (!FilmPhoto::hasImageName(stored) || !mayHold(rollFolder(database, roll), stored))
        return arrivedForOthers(database, roll, stored);
    return arriveAll(database, roll, {{stored, FileIdentity::of(stored)}});
}

QSet<qint64> filesSeen(Database& database, qint64 roll, const QStringList& files)
{
    const std::optional<QString> folder = rollFolder(database, roll);
    Listing own;
    QStringList there;
    QStringList gone;
    for (const QString& file : files) {
        const QString stored = StoredPath::encode(file);
        const std::optional<FileIdentity> identity = FileIdentity::of(stored);
        if (!identity) {
            // A folder, or whatever is no plain file, holds no photo.
            if (!QFileInfo::exists(stored))
                gone.append(stored);
            continue;
        }
        if (FilmPhoto::hasImageName(stored) && mayHold(folder, stored))
            own.append({stored, identity});
        else
            there.append(stored);
    }
    QSet<qint64> changed = filesLeft(database, roll, gone);
    changed.unite(arriveAll(database, roll, own));
    for (const QString& stored : std::as_const(there)) {
        // A photo of the roll's own at a location it may not hold (a file
        // moved into a subfolder) leaves it.
        if (const std::optional<PhotoIdentities::Stored> named = PhotoIdentities::photoAt(database, roll, stored))
            changed.unite(depart(database, named->id));
        changed.unite(arrivedForOthers(database, roll, stored));
    }
    return changed;
}

QSet<qint64> fileRenamed(Database& database, qint64 roll, const QString& from, const QString& to)
{
    const QString source = StoredPath::encode(from);
    const QString target = StoredPath::encode(to);
    // The other rolls' photos follow by location; the table refuses to move
    // a photo onto a location its roll lists already, and such a row stays
    // behind and leaves with the old name.
    QSet<qint64> changed = moveOthers(database, QStringLiteral("\"url\" = ?3, \"filename\" = ?4"),
        QStringLiteral("\"url\" = ?2"), {roll, source, target, StoredPath::fileNameWithoutExtension(target)});
    changed.unite(DepartedPhotos::remove(database,
        answeredPhotos(database, QStringLiteral("\"p\".\"url\" = ?2"), {roll, source}, false),
        QDateTime::currentDateTimeUtc()));
    using PhotoIdentities::Stored;
    if (const std::optional<Stored> moving = PhotoIdentities::photoAt(database, roll, source)) {
        if (!FilmPhoto::hasImageName(target) || !mayHold(rollFolder(database, roll), target)) {
            changed.unite(depart(database, moving->id));
        } else {
            // A file renamed over another keeps its own photo; the one of
            // the file it replaced leaves, its values kept.
            if (const std::optional<Stored> named = PhotoIdentities::photoAt(database, roll, target))
                changed.unite(depart(database, named->id));
            movePhoto(database, moving->id, target);
            changed.insert(roll);
        }
    }
    // What is under the new name now is looked at (a metadata writer's copy
    // renamed over its scan gives the scan a new identity); a name that
    // holds nothing now is told of by a later change.
    if (FileIdentity::of(target))
        changed.unite(fileArrived(database, roll, target));
    return changed;
}

QSet<qint64> folderRenamed(Database& database, qint64 roll, const QString& from, const QString& to)
{
    const QString source = folderPrefix(from);
    QSet<qint64> changed = moveOthers(database, QStringLiteral("\"url\" = ?3 || substr(\"url\", length(?2) + 1)"),
        QStringLiteral("substr(\"url\", 1, length(?2)) = ?2"), {roll, source, folderPrefix(to)});
    // What could not move, and the roll's own photos of files in what is a
    // subfolder, leave.
    changed.unite(folderLeft(database, roll, from));
    return changed;
}

QSet<qint64> keptWhileAway(Database& database, qint64 roll, const QStringList& files)
{
    QStringList stored;
    for (const QString& file : files)
        stored.append(StoredPath::encode(file));
    return DepartedPhotos::bringBack(database, stored, {roll});
}

void scansRewritten(Database& database, qint64 roll, const QStringList& files)
{
    for (const QString& file : files) {
        const QString stored = StoredPath::encode(file);
        const std::optional<FileIdentity> identity = FileIdentity::of(stored);
        const std::optional<PhotoIdentities::Stored> named
            = identity ? PhotoIdentities::photoAt(database, roll, stored) : std::nullopt;
        if (!named)
            continue;
        const FileIdentity rewritten = withContents(stored, *identity, named->identity);
        if (named->identity != rewritten)
            PhotoIdentities::record(database, named->id, rewritten);
    }
}

QSet<QString> storedFiles(Database& database, qint64 roll)
{
    QSet<QString> files;
    database.forEachRow(QStringLiteral("SELECT \"url\" FROM \"filmPhoto\" WHERE \"filmRollId\" = ?"), {roll},
        [&](const SqlStatement& row) { files.insert(row.requiredText(0)); });
    return files;
}

Step stepOf(Database& database, qint64 roll, const Listing& listing)
{
    const QList<PhotoIdentities::Stored> stored = PhotoIdentities::ofRoll(database, roll);
    if (stored.size() != listing.size())
        return Step::changed;
    QHash<QString, std::optional<FileIdentity>> identities;
    for (const PhotoIdentities::Stored& photo : stored)
        identities.insert(photo.url, photo.identity);
    Step step = Step::inStep;
    for (const ListedFile& file : listing) {
        const auto found = identities.constFind(StoredPath::encode(file.path));
        if (found == identities.constEnd())
            return Step::changed;
        if (!*found) {
            step = Step::unrecorded;
            continue;
        }
        // Fingerprints are compared where the listing read them
        // (readContents); one never recorded is recorded later, as
        // identities never recorded are.
        std::optional<FileIdentity> listed = file.identity;
        if (listed && (!listed->fingerprint || !(*found)->fingerprint))
            listed->fingerprint = (*found)->fingerprint;
        if (*found != listed)
            return Step::changed;
        if (!listed->fingerprint)
            step = Step::unrecorded;
    }
    return step;
}

QSet<qint64> reconcile(Database& database, qint64 roll, const QString& folder, const Listing& listing,
    QStringList* leftFromSubfolders)
{
    const QString prefix = folderPrefix(folder);
    QSet<QString> listed;
    for (const ListedFile& file : listing)
        listed.insert(StoredPath::encode(file.path));
    QStringList gone;
    QList<qint64> outside;
    for (const PhotoIdentities::Stored& photo : PhotoIdentities::ofRoll(database, roll)) {
        if (listed.contains(photo.url))
            continue;
        // Only the photos of files the listing did not find are looked for.
        const std::optional<QString> path = StoredPath::decode(photo.url);
        if (!path)
            continue;
        if (!QFileInfo::exists(*path))
            gone.append(photo.url);
        else if (photo.url.startsWith(prefix) && photo.url.indexOf(u'/', prefix.size()) >= 0) {
            // In a subfolder: the roll's alone leaves, other rolls keep theirs.
            if (const std::optional<FileIdentity> identity = FileIdentity::of(*path)) {
                const FileIdentity now = withContents(*path, *identity, photo.identity);
                if (now != photo.identity)
                    PhotoIdentities::record(database, photo.id, now);
            }
            outside.append(photo.id);
            if (leftFromSubfolders)
                leftFromSubfolders->append(*path);
        }
    }
    QSet<qint64> changed = filesLeft(database, roll, gone);
    changed.unite(DepartedPhotos::remove(database, outside, QDateTime::currentDateTimeUtc()));
    changed.unite(arriveAll(database, roll, listing));
    return changed;
}

} // namespace RollFolderChanges
