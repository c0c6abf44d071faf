/*
 * Moves file identities between FileIdentity values and six columns of "filmPhoto", and narrows a
 * roll's rows to those a few arriving files may be. The reads share one SELECT whose parameter ?1
 * is the roll, and conditions added to it count on from ?2. The writes go through columnValues()
 * and the reads through fromRow(), so these two have to agree on the column order and on what NULL
 * means.
 */
#include "PhotoIdentities.h"

#include "Database.h"
#include "SqlStatement.h"
#include "TableRecord.h"

namespace PhotoIdentities {

namespace {

// Column 0 is the id, column 1 the location, and the identity starts at column 2, the index handed
// to fromRow(). Conditions are appended as text, so the final space has to stay.
const QString selection = QStringLiteral("SELECT \"id\", \"url\", \"fileDevice\", \"fileInode\", \"fileSize\", \"fileModified\", "
                                         "\"fileBorn\", \"fileFingerprint\" FROM \"filmPhoto\" WHERE \"filmRollId\" = ?1 ");

std::optional<Stored> first(Database& database, const QString& condition, const QVariantList& values)
{
    std::optional<Stored> found;
    database.forEachRow(selection + condition + QStringLiteral(" LIMIT 1"), values, [&](const SqlStatement& row) {
        found = Stored{row.requiredInt64(0), row.requiredText(1), fromRow(row, 2)};
    });
    return found;
}

} // namespace

// Without stable inodes the device, inode and birth time go in as NULL, while size and
// modification time are kept. A birth time of 0 also becomes NULL, and fromRow() turns it back
// into 0.
QVariantList columnValues(const std::optional<FileIdentity>& identity)
{
    if (!identity)
        return {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    if (!identity->stable)
        return {QVariant(), QVariant(), identity->size, identity->modified, QVariant(),
            identity->fingerprint ? QVariant(*identity->fingerprint) : QVariant()};
    return {identity->device, identity->inode, identity->size, identity->modified,
        identity->born != 0 ? QVariant(identity->born) : QVariant(),
        identity->fingerprint ? QVariant(*identity->fingerprint) : QVariant()};
}

std::optional<FileIdentity> fromRow(const SqlStatement& row, int first)
{
    // An identity is written with its size even when its inode is not stable, so a NULL here means
    // that none was recorded.
    const std::optional<qint64> size = row.int64(first + 2);
    if (!size)
        return std::nullopt;
    const std::optional<qint64> device = row.int64(first);
    const std::optional<qint64> inode = row.int64(first + 1);
    FileIdentity identity;
    identity.size = *size;
    identity.modified = row.int64(first + 3).value_or(0);
    identity.stable = device && inode;
    identity.device = device.value_or(0);
    identity.inode = inode.value_or(0);
    identity.born = row.int64(first + 4).value_or(0);
    identity.fingerprint = row.int64(first + 5);
    return identity;
}

void record(Database& database, qint64 photoID, const std::optional<FileIdentity>& identity)
{
    QVariantList values = columnValues(identity);
    // The placeholders are unnumbered and bind in order: the six values first, then the id for the
    // WHERE.
    values.append(photoID);
    database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET \"fileDevice\" = ?, \"fileInode\" = ?, "
                                    "\"fileSize\" = ?, \"fileModified\" = ?, \"fileBorn\" = ?, \"fileFingerprint\" = ? "
                                    "WHERE \"id\" = ?"),
        values);
}

void recordAt(Database& database, qint64 roll, const QString& url, const std::optional<FileIdentity>& identity)
{
    QVariantList values = columnValues(identity);
    values << roll << url;
    database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET \"fileDevice\" = ?, \"fileInode\" = ?, \"fileSize\" = ?, "
                                    "\"fileModified\" = ?, \"fileBorn\" = ?, \"fileFingerprint\" = ? "
                                    "WHERE \"filmRollId\" = ? AND \"url\" = ?"),
        values);
}

std::optional<Stored> photoAt(Database& database, qint64 roll, const QString& url)
{
    return first(database, QStringLiteral("AND \"url\" = ?2"), {roll, url});
}

QList<Stored> ofRoll(Database& database, qint64 roll)
{
    QList<Stored> photos;
    database.forEachRow(selection, {roll}, [&](const SqlStatement& row) {
        photos.append(Stored{row.requiredInt64(0), row.requiredText(1), fromRow(row, 2)});
    });
    return photos;
}

Candidates Candidates::of(const QList<std::pair<QString, std::optional<FileIdentity>>>& files)
{
    QStringList names;
    QList<qint64> inodes;
    QList<qint64> sizes;
    for (const auto& [stored, identity] : files) {
        // SQLite's built-in lower() folds ASCII letters alone, so the names are folded the same
        // way: "Ä1.TIF" becomes "Ä1.tif". Lowering the "Ä" too would miss the row.
        QString lower = stored;
        for (QChar& character : lower) {
            if (character.unicode() < 128)
                character = character.toLower();
        }
        names << lower;
        // A file without an identity can be found by its name alone, one without stable inodes by
        // name or size.
        if (identity) {
            if (identity->stable)
                inodes << qint64(identity->inode);
            sizes << identity->size;
        }
    }
    return {TableRecord::textList(names), TableRecord::idList(inodes), TableRecord::idList(sizes)};
}

QString Candidates::condition(int first) const
{
    // With `first` 2 the lists are ?2, ?3 and ?4, in the order values() gives them. The outer
    // parentheses keep the ORs behind the roll's AND; without them photos of other rolls would
    // match by inode or size. A NULL column matches no list.
    return QStringLiteral("(lower(\"url\") IN (SELECT value FROM json_each(?%1)) "
                          "OR \"fileInode\" IN (SELECT value FROM json_each(?%2)) "
                          "OR \"fileSize\" IN (SELECT value FROM json_each(?%3)))")
        .arg(first)
        .arg(first + 1)
        .arg(first + 2);
}

QList<Stored> ofRoll(Database& database, qint64 roll, const Candidates& near)
{
    QList<Stored> photos;
    database.forEachRow(selection + QStringLiteral("AND ") + near.condition(2), QVariantList{roll} + near.values(),
        [&](const SqlStatement& row) { photos.append(Stored{row.requiredInt64(0), row.requiredText(1), fromRow(row, 2)}); });
    return photos;
}

} // namespace PhotoIdentities
