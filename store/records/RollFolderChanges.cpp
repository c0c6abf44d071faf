#include "RollFolderChanges.h"

#include "Database.h"
#include "DepartedPhotos.h"
#include "FilmPhoto.h"
#include "StoredPath.h"
#include "TableRecord.h"

#include <QDateTime>

namespace RollFolderChanges {

namespace {

// Whether the change, made for the roll bound as ?1, answers for a photo
// at `location` (an SQL expression) of the roll "r": its own roll's, and
// any roll's whose folder does not hold the location. A folder is stored
// with or without its final "/".
QString answersFor(const QString& location)
{
    return QStringLiteral("(\"r\".\"id\" = ?1 OR \"r\".\"directoryURL\" IS NULL "
                          "OR substr(%1, 1, length(rtrim(\"r\".\"directoryURL\", '/')) + 1) "
                          "<> rtrim(\"r\".\"directoryURL\", '/') || '/')")
        .arg(location);
}

// The ids of the photos `condition` selects (over "p", with ?1 the roll
// the change is made for) that the change answers for.
QList<qint64> answeredPhotos(Database& database, const QString& condition, const QVariantList& values)
{
    QList<qint64> ids;
    database.forEachRow(QStringLiteral("SELECT \"p\".\"id\" FROM \"filmPhoto\" AS \"p\" "
                                       "JOIN \"filmRoll\" AS \"r\" ON \"r\".\"id\" = \"p\".\"filmRollId\" WHERE %1 AND %2")
                            .arg(condition, answersFor(QStringLiteral("\"p\".\"url\""))),
        values, [&](const SqlStatement& row) { ids.append(row.requiredInt64(0)); });
    return ids;
}

QString folderPrefix(const QString& folder)
{
    const QString stored = StoredPath::encode(folder);
    return stored.endsWith(u'/') ? stored : stored + u'/';
}

// The condition on a photo row of the table being updated that the change
// answers for it.
QString answeredRow()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"filmRoll\" AS \"r\" WHERE \"r\".\"id\" = \"filmPhoto\".\"filmRollId\" "
                          "AND %1)")
        .arg(answersFor(QStringLiteral("\"filmPhoto\".\"url\"")));
}

// Moves the photos `match` selects (with ?1 the roll the change is made for)
// that the change answers for, as `assignments` sets their location; gives
// the rolls whose photos moved.
QSet<qint64> movePhotos(Database& database, const QString& assignments, const QString& match,
    const QVariantList& values)
{
    return FilmPhoto::rollsChangedBy(database,
        QStringLiteral("UPDATE \"filmPhoto\" SET %1 WHERE %2 AND %3 RETURNING \"filmRollId\"")
            .arg(assignments, match, answeredRow()),
        values);
}

} // namespace

QSet<qint64> filesLeft(Database& database, qint64 roll, const QStringList& storedFiles)
{
    if (storedFiles.isEmpty())
        return {};
    const QList<qint64> ids = answeredPhotos(database, QStringLiteral("\"p\".\"url\" IN (SELECT value FROM json_each(?2))"),
        {roll, TableRecord::textList(storedFiles)});
    return DepartedPhotos::remove(database, ids, QDateTime::currentDateTimeUtc());
}

QSet<qint64> folderLeft(Database& database, qint64 roll, const QString& folder)
{
    const QList<qint64> ids = answeredPhotos(
        database, QStringLiteral("substr(\"p\".\"url\", 1, length(?2)) = ?2"), {roll, folderPrefix(folder)});
    return DepartedPhotos::remove(database, ids, QDateTime::currentDateTimeUtc());
}

QSet<qint64> fileArrived(Database& database, qint64 roll, const QString& file)
{
    const QString stored = StoredPath::encode(file);
    QSet<qint64> changed;
    if (const QSet<qint64> keeping = DepartedPhotos::rollsKeeping(database, stored); !keeping.isEmpty()) {
        QSet<qint64> answered;
        database.forEachRow(QStringLiteral("SELECT \"r\".\"id\" FROM \"filmRoll\" AS \"r\" "
                                           "WHERE \"r\".\"id\" IN (SELECT value FROM json_each(?2)) AND %1")
                                .arg(answersFor(QStringLiteral("?3"))),
            {roll, TableRecord::idList(keeping.values()), stored},
            [&](const SqlStatement& row) { answered.insert(row.requiredInt64(0)); });
        changed = DepartedPhotos::bringBack(database, {stored}, answered);
    }
    if (!changed.contains(roll)) {
        // The table ignores a second photo of the file in the roll.
        FilmPhoto::fromFilePath(file, roll).insert(database);
        if (database.changes() > 0)
            changed.insert(roll);
    }
    return changed;
}

QSet<qint64> fileRenamed(Database& database, qint64 roll, const QString& from, const QString& to)
{
    // The table refuses to move a photo onto a location its roll lists
    // already; such a row stays behind and leaves with the old name.
    QSet<qint64> changed = movePhotos(database, QStringLiteral("\"url\" = ?3, \"filename\" = ?4"),
        QStringLiteral("\"url\" = ?2"),
        {roll, StoredPath::encode(from), StoredPath::encode(to), StoredPath::fileNameWithoutExtension(to)});
    changed.unite(filesLeft(database, roll, {StoredPath::encode(from)}));
    changed.unite(fileArrived(database, roll, to));
    return changed;
}

QSet<qint64> folderRenamed(Database& database, qint64 roll, const QString& from, const QString& to)
{
    QSet<qint64> changed = movePhotos(database, QStringLiteral("\"url\" = ?3 || substr(\"url\", length(?2) + 1)"),
        QStringLiteral("substr(\"url\", 1, length(?2)) = ?2"), {roll, folderPrefix(from), folderPrefix(to)});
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

QSet<QString> storedFiles(Database& database, qint64 roll)
{
    QSet<QString> files;
    database.forEachRow(QStringLiteral("SELECT \"url\" FROM \"filmPhoto\" WHERE \"filmRollId\" = ?"), {roll},
        [&](const SqlStatement& row) { files.insert(row.requiredText(0)); });
    return files;
}

} // namespace RollFolderChanges
