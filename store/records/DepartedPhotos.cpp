/*
 * Moves photo rows between filmPhoto and departedPhoto, so that values set on a photo outlast its
 * removal and return with its file. remove() copies the rows with values of their own, deletes all
 * the given ones and can hand the others to the caller, from whose list restoreUnkept() inserts
 * them again. Kept rows are looked up by path or by roll, then brought back through restore(),
 * either under their old path or, in bringBackAt(), under a new one. No function here begins a
 * transaction, so whether its several statements stand or fall together is up to the caller.
 */
#include "DepartedPhotos.h"

#include "Database.h"
#include "FilmPhoto.h"
#include "PhotoIdentities.h"
#include "SqlStatement.h"
#include "StoreLog.h"
#include "StoredPath.h"
#include "TableRecord.h"

namespace {

// A kept row as it comes back, but for an unpinned date, which the roll
// gives; selected over "d" joined with its roll "r".
const QString keptRow = QStringLiteral(
    "SELECT \"d\".\"id\", \"d\".\"filmRollId\", \"d\".\"filmStockId\", \"d\".\"cameraId\", \"d\".\"lensId\", "
    "\"d\".\"url\", \"d\".\"filename\", "
    "CASE WHEN \"d\".\"datePinned\" THEN \"d\".\"captureDate\" ELSE \"r\".\"captureDate\" END, "
    "\"d\".\"focalLength\", \"d\".\"aperture\", \"d\".\"shutterSpeed\", \"d\".\"datePinned\", "
    "\"d\".\"fileDevice\", \"d\".\"fileInode\", \"d\".\"fileSize\", \"d\".\"fileModified\", \"d\".\"fileBorn\", "
    "\"d\".\"fileFingerprint\" FROM \"departedPhoto\" AS \"d\" JOIN \"filmRoll\" AS \"r\" ON \"r\".\"id\" = \"d\".\"filmRollId\" ");

// Puts a kept row (as keptRow reads it) back into the photo table; gives
// its roll when it came back. Its own id again, unless something else has
// it (only a catalogue changed by hand could do that). Inserting it drops
// what was kept (the table's trigger), the row itself among it.
std::optional<qint64> restore(Database& database, QVariantList values)
{
    // Read before values[0] may be cleared, because the delete at the end must still name the kept
    // row.
    const qint64 keptID = values.at(0).toLongLong();
    // If the kept id is 7 and a photo 7 exists, a null is bound instead and SQLite assigns the new
    // row's id.
    if (database.scalar(QStringLiteral("SELECT 1 FROM \"filmPhoto\" WHERE \"id\" = ?"), {values.at(0)}).isValid())
        values[0] = QVariant();
    // The eighteen values bind by position, so this column list must stay in the order keptRow
    // selects: 0 is the id, 1 the roll, 5 the url, 6 the file name, 12 to 17 the file's identity.
    database.execute(
        QStringLiteral("INSERT INTO \"filmPhoto\" (\"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", \"lensId\", "
                       "\"url\", \"filename\", \"captureDate\", \"focalLength\", \"aperture\", \"shutterSpeed\", "
                       "\"datePinned\", \"fileDevice\", \"fileInode\", \"fileSize\", \"fileModified\", \"fileBorn\", "
                       "\"fileFingerprint\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    // No change means the table ignored the insert because the roll already has a photo of that
    // file. The kept row then stays where it is. This has to be asked before the delete, which
    // sets the count anew.
    if (database.changes() == 0)
        return std::nullopt;
    // Matches nothing when the trigger has already dropped the row.
    database.execute(QStringLiteral("DELETE FROM \"departedPhoto\" WHERE \"id\" = ?"), {keptID});
    return values.at(1).toLongLong();
}

// Copies a row out of the running query, so that restoring, which writes to the table being read,
// can wait until the query has ended.
QVariantList rowValues(const SqlStatement& row)
{
    QVariantList values;
    for (int column = 0; column < row.columnCount(); ++column)
        values.append(row.value(column));
    return values;
}

} // namespace

// The outer parentheses let remove() put NOT in front of the whole condition. An aperture alone is
// enough to keep a photo; an unpinned capture date is not, since the roll gives it.
QString DepartedPhotos::hasOwnValue()
{
    return QStringLiteral("(\"filmStockId\" IS NOT NULL OR \"cameraId\" IS NOT NULL OR \"lensId\" IS NOT NULL "
                          "OR \"focalLength\" IS NOT NULL OR \"aperture\" IS NOT NULL OR \"shutterSpeed\" IS NOT NULL "
                          "OR \"datePinned\")");
}

QSet<qint64> DepartedPhotos::remove(Database& database, const QList<qint64>& photoIDs, const QDateTime& when,
    QList<Unkept>* unkept)
{
    if (photoIDs.isEmpty())
        return {};
    // One bound text holds all the ids, so their number does not run into SQLite's limit on bound
    // parameters.
    const QString ids = TableRecord::idList(photoIDs);
    // Has to run before the delete below, while the rows can still be read.
    if (unkept) {
        database.forEachRow(QStringLiteral("SELECT \"id\", \"filmRollId\", \"url\", \"fileDevice\", \"fileInode\", "
                                           "\"fileSize\", \"fileModified\", \"fileBorn\", \"fileFingerprint\" FROM \"filmPhoto\" "
                                           "WHERE \"id\" IN (SELECT value FROM json_each(?)) AND NOT %1")
                                .arg(hasOwnValue()),
            {ids}, [&](const SqlStatement& row) {
                unkept->append({row.requiredInt64(0), row.requiredInt64(1), row.requiredText(2),
                    PhotoIdentities::fromRow(row, 3)});
            });
    }
    // REPLACE lets a new departure take the place of a row kept earlier under the same id. The
    // parameters are numbered because the time, ?2, stands in the text before the ids, ?1.
    database.execute(
        QStringLiteral("INSERT OR REPLACE INTO \"departedPhoto\" (\"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", "
                       "\"lensId\", \"url\", \"filename\", \"captureDate\", \"focalLength\", \"aperture\", "
                       "\"shutterSpeed\", \"datePinned\", \"departedAt\", \"fileDevice\", \"fileInode\", \"fileSize\", "
                       "\"fileModified\", \"fileBorn\", \"fileFingerprint\") "
                       "SELECT \"id\", \"filmRollId\", \"filmStockId\", \"cameraId\", \"lensId\", \"url\", \"filename\", "
                       "\"captureDate\", \"focalLength\", \"aperture\", \"shutterSpeed\", \"datePinned\", ?2, "
                       "\"fileDevice\", \"fileInode\", \"fileSize\", \"fileModified\", \"fileBorn\", \"fileFingerprint\" "
                       "FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?1)) AND %1")
            .arg(hasOwnValue()),
        {ids, when});
    // RETURNING gives one row for each deleted photo; as a set, photos from rolls 4, 4 and 9 give
    // 4 and 9.
    return FilmPhoto::rollsChangedBy(database,
        QStringLiteral("DELETE FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?)) RETURNING \"filmRollId\""),
        {ids});
}

// Columns the insert does not name take the table's defaults, and the file name is derived from
// the path again. A photo that cannot be inserted is passed over, and its roll is reported only if
// another photo of it came back.
QSet<qint64> DepartedPhotos::restoreUnkept(Database& database, const QList<Unkept>& photos)
{
    QSet<qint64> changed;
    for (const Unkept& photo : photos) {
        QVariantList values{photo.id, photo.roll, photo.url, StoredPath::fileNameWithoutExtension(photo.url)};
        // Adds the six identity values one by one after the first four, filling ?5 to ?10.
        values.append(PhotoIdentities::columnValues(photo.identity));
        // The table ignores a second photo of the file in the roll; an id
        // taken since is another photo's.
        database.execute(QStringLiteral("INSERT INTO \"filmPhoto\" (\"id\", \"filmRollId\", \"url\", \"filename\", "
                                        "\"fileDevice\", \"fileInode\", \"fileSize\", \"fileModified\", \"fileBorn\", "
                                        "\"fileFingerprint\") SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10 "
                                        "WHERE NOT EXISTS (SELECT 1 FROM \"filmPhoto\" WHERE \"id\" = ?1)"),
            values);
        if (database.changes() > 0)
            changed.insert(photo.roll);
    }
    return changed;
}

QSet<qint64> DepartedPhotos::rollsKeeping(Database& database, const QString& file)
{
    // Asked for every file that arrives: one lookup of the table's index.
    QSet<qint64> rolls;
    database.forEachRow(QStringLiteral("SELECT \"filmRollId\" FROM \"departedPhoto\" WHERE \"url\" = ?"), {file},
        [&](const SqlStatement& row) { rolls.insert(row.requiredInt64(0)); });
    return rolls;
}

QSet<qint64> DepartedPhotos::bringBack(Database& database, const QStringList& files, const QSet<qint64>& rolls)
{
    if (files.isEmpty() || rolls.isEmpty())
        return {};
    // The latest kept for each file in each roll.
    QList<QVariantList> kept;
    // Of rows 3 (kept at 10:00), 5 and 8 (both at 12:00) for one file and roll, only 8 is
    // selected: the later time wins, then the higher id. The join in keptRow leaves out rows whose
    // roll no longer exists.
    database.forEachRow(keptRow
            + QStringLiteral("WHERE \"d\".\"url\" IN (SELECT value FROM json_each(?1)) "
                             "AND \"d\".\"filmRollId\" IN (SELECT value FROM json_each(?2)) "
                             "AND NOT EXISTS (SELECT 1 FROM \"departedPhoto\" AS \"later\" "
                             "WHERE \"later\".\"url\" = \"d\".\"url\" AND \"later\".\"filmRollId\" = \"d\".\"filmRollId\" "
                             "AND (\"later\".\"departedAt\" > \"d\".\"departedAt\" OR "
                             "(\"later\".\"departedAt\" = \"d\".\"departedAt\" AND \"later\".\"id\" > \"d\".\"id\")))"),
        {TableRecord::textList(files), TableRecord::idList(rolls.values())},
        [&](const SqlStatement& row) { kept.append(rowValues(row)); });
    QSet<qint64> changed;
    // Counts photos, not rolls: two photos back in one roll make 2 here and one entry in the set.
    qsizetype broughtBack = 0;
    for (const QVariantList& values : std::as_const(kept)) {
        if (const std::optional<qint64> roll = restore(database, values)) {
            changed.insert(*roll);
            ++broughtBack;
        }
    }
    if (broughtBack > 0)
        qCInfo(lcDepartedPhotos, "%lld photos came back with their files, with the values they had",
            static_cast<long long>(broughtBack));
    return changed;
}

namespace {

// The condition is pasted directly before ORDER BY, so one that is not empty must end in a space.
// Its parameters start at ?2, as ?1 is the roll.
QList<FileArrivals::Known> keptWhere(Database& database, const QString& condition, const QVariantList& values)
{
    QList<FileArrivals::Known> kept;
    database.forEachRow(QStringLiteral("SELECT \"id\", \"url\", \"fileDevice\", \"fileInode\", \"fileSize\", "
                                       "\"fileModified\", \"fileBorn\", \"fileFingerprint\" FROM \"departedPhoto\" WHERE \"filmRollId\" = ?1 %1"
                                       "ORDER BY \"departedAt\", \"id\"")
                            .arg(condition),
        values, [&](const SqlStatement& row) {
            // The size is taken before the append, so the rows are numbered 0, 1, 2 from the
            // earliest departure on.
            kept.append({row.requiredInt64(0), row.requiredText(1), PhotoIdentities::fromRow(row, 2), kept.size()});
        });
    return kept;
}

} // namespace

QList<FileArrivals::Known> DepartedPhotos::keptIn(Database& database, qint64 roll)
{
    return keptWhere(database, QString(), {roll});
}

QList<FileArrivals::Known> DepartedPhotos::keptIn(
    Database& database, qint64 roll, const PhotoIdentities::Candidates& near)
{
    return keptWhere(database, QStringLiteral("AND ") + near.condition(2) + u' ', QVariantList{roll} + near.values());
}

// Gives nothing when the id is not kept, its roll is gone, or the roll already has a photo of the
// file. Path and identity are changed only in the copy, so a failed return leaves the kept row as
// it was.
std::optional<qint64> DepartedPhotos::bringBackAt(Database& database, qint64 keptID, const QString& file,
    const std::optional<FileIdentity>& identity)
{
    std::optional<QVariantList> kept;
    database.forEachRow(keptRow + QStringLiteral("WHERE \"d\".\"id\" = ?"), {keptID},
        [&](const SqlStatement& row) { kept = rowValues(row); });
    if (!kept)
        return std::nullopt;
    (*kept)[5] = file;
    (*kept)[6] = StoredPath::fileNameWithoutExtension(file);
    // Replaces positions 12 onwards, so that the old file's identity does not stay with the new
    // path.
    const QVariantList identityValues = PhotoIdentities::columnValues(identity);
    for (int column = 0; column < identityValues.size(); ++column)
        (*kept)[12 + column] = identityValues.at(column);
    const std::optional<qint64> roll = restore(database, *kept);
    if (roll)
        qCInfo(lcDepartedPhotos, "A photo came back with its file, as %s, with the values it had",
            qUtf8Printable(StoredPath::lastPathComponent(file)));
    return roll;
}
