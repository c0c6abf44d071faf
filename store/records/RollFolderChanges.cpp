#include "RollFolderChanges.h"

#include "Database.h"
#include "DepartedPhotos.h"
#include "FilmPhoto.h"
#include "PhotoIdentities.h"
#include "SqlStatement.h"
#include "StoredPath.h"
#include "TableRecord.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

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
                                    "\"fileInode\", \"fileSize\", \"fileModified\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
        values);
    return database.changes() > 0 ? QSet<qint64>{roll} : QSet<qint64>{};
}

enum class Taking { byIdentityOnly, byAnyMeans };

// The roll's own photo for a file at the stored location, whose identity is
// `identity` (none for a file that cannot be looked at); gives the rolls
// changed, or nothing when `taking` is byIdentityOnly and its identity found
// neither the photo of its name nor another.
std::optional<QSet<qint64>> arrive(Database& database, qint64 roll, const QString& stored,
    const std::optional<FileIdentity>& identity, Taking taking)
{
    using PhotoIdentities::Stored;
    const std::optional<Stored> named = PhotoIdentities::photoAt(database, roll, stored);
    // The photo of the name is of this file (or of a file never looked at,
    // from before identities were kept): it stays, and its identity is
    // brought up to date (an in-place rewrite changes the size).
    if (named && (!identity || !named->identity || named->identity->sameFile(*identity))) {
        if (identity && named->identity != identity)
            PhotoIdentities::record(database, named->id, identity);
        return QSet<qint64>{};
    }
    if (identity) {
        if (const std::optional<Stored> moved = PhotoIdentities::photoOf(database, roll, *identity)) {
            QSet<qint64> changed{roll};
            if (named)
                changed.unite(depart(database, named->id));
            movePhoto(database, moved->id, stored);
            return changed;
        }
        if (const std::optional<qint64> kept = DepartedPhotos::keptFor(database, roll, *identity)) {
            QSet<qint64> changed;
            if (named)
                changed.unite(depart(database, named->id));
            if (DepartedPhotos::bringBackAt(database, *kept, stored, identity))
                changed.insert(roll);
            return changed;
        }
    }
    if (taking == Taking::byIdentityOnly)
        return std::nullopt;
    // Nothing else is this file: the photo of the name is of this file
    // rewritten through a copy.
    if (named) {
        PhotoIdentities::record(database, named->id, identity);
        return QSet<qint64>{};
    }
    if (const std::optional<qint64> kept = DepartedPhotos::keptAt(database, roll, stored, identity)) {
        if (DepartedPhotos::bringBackAt(database, *kept, stored, identity))
            return QSet<qint64>{roll};
    }
    return insertNew(database, roll, stored, identity);
}

// What the roll holds and keeps, read once for a listing of many files:
// most listed files are the photo of their name, unchanged, or new to the
// roll, which these tell without a query of their own. Once a listed file
// changed anything else, they may be out of date, and every file after it is
// looked up. For a few files (a change the watch heard of) the roll is not
// read whole: each file is looked up.
class RollFiles {
public:
    RollFiles(Database& database, qint64 roll, qsizetype files)
    {
        m_current = files >= wholeRollFrom;
        if (!m_current)
            return;
        for (const PhotoIdentities::Stored& photo : PhotoIdentities::ofRoll(database, roll)) {
            m_named.insert(photo.url, photo.identity);
            if (photo.identity && photo.identity->stable)
                m_inodes.insert(photo.identity->inode);
        }
        database.forEachRow(QStringLiteral("SELECT \"url\", \"fileInode\" FROM \"departedPhoto\" WHERE \"filmRollId\" = ?"),
            {roll}, [&](const SqlStatement& row) {
                m_keptNames.insert(row.requiredText(0));
                if (const std::optional<qint64> inode = row.int64(1))
                    m_inodes.insert(*inode);
            });
    }

    // Whether the file is the photo of its name, unchanged since.
    bool isUnchanged(const QString& stored, const std::optional<FileIdentity>& identity) const
    {
        const auto named = m_named.constFind(stored);
        return m_current && named != m_named.constEnd() && identity && *named == identity;
    }
    // Whether the photo of its name has no identity yet (made before
    // identities were kept): it takes the file's, whatever else the roll holds.
    bool isUnrecorded(const QString& stored) const
    {
        const auto named = m_named.constFind(stored);
        return m_current && named != m_named.constEnd() && !*named;
    }
    // Whether nothing in the roll is of the file: no photo or kept values
    // of its name, none of its inode.
    bool isNew(const QString& stored, const std::optional<FileIdentity>& identity) const
    {
        return m_current && !m_named.contains(stored) && !m_keptNames.contains(stored)
            && !(identity && identity->stable && m_inodes.contains(identity->inode));
    }
    void changedOtherwise() { m_current = false; }

private:
    static constexpr qsizetype wholeRollFrom = 16;

    QHash<QString, std::optional<FileIdentity>> m_named;
    QSet<QString> m_keptNames;
    QSet<qint64> m_inodes;
    bool m_current = true;
};

// The listed files join the roll: first every one that its identity finds,
// then the others by their names.
QSet<qint64> arriveAll(Database& database, qint64 roll, const Listing& listing)
{
    QSet<qint64> changed;
    RollFiles known(database, roll, listing.size());
    QList<qsizetype> unsettled;
    for (qsizetype index = 0; index < listing.size(); ++index) {
        const QString stored = StoredPath::encode(listing[index].path);
        const std::optional<FileIdentity>& identity = listing[index].identity;
        if (known.isUnchanged(stored, identity))
            continue;
        if (known.isUnrecorded(stored)) {
            PhotoIdentities::recordAt(database, roll, stored, identity);
            continue;
        }
        if (known.isNew(stored, identity)) {
            unsettled.append(index);
            continue;
        }
        known.changedOtherwise();
        if (const std::optional<QSet<qint64>> settled = arrive(database, roll, stored, identity, Taking::byIdentityOnly))
            changed.unite(*settled);
        else
            unsettled.append(index);
    }
    for (const qsizetype index : std::as_const(unsettled)) {
        const QString stored = StoredPath::encode(listing[index].path);
        const std::optional<FileIdentity>& identity = listing[index].identity;
        if (known.isNew(stored, identity))
            changed.unite(insertNew(database, roll, stored, identity));
        else
            changed.unite(arrive(database, roll, stored, identity, Taking::byAnyMeans).value_or(QSet<qint64>{}));
    }
    for (const ListedFile& file : listing)
        changed.unite(arrivedForOthers(database, roll, StoredPath::encode(file.path)));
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
        } else if (const std::optional<Stored> named = PhotoIdentities::photoAt(database, roll, target)) {
            PhotoIdentities::record(database, named->id, moving->identity);
            PhotoIdentities::record(database, moving->id, std::nullopt);
            changed.unite(depart(database, moving->id));
        } else {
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
        if (!identity)
            continue;
        const std::optional<PhotoIdentities::Stored> named = PhotoIdentities::photoAt(database, roll, stored);
        if (named && named->identity != identity)
            PhotoIdentities::record(database, named->id, identity);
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
        if (!*found)
            step = Step::unrecorded;
        else if (*found != file.identity)
            return Step::changed;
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
            const std::optional<FileIdentity> identity = FileIdentity::of(*path);
            if (identity && identity != photo.identity)
                PhotoIdentities::record(database, photo.id, identity);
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
