/*
 * Rewrites the catalogue's stored locations when a folder moves, without looking at the disk. One
 * statement moves the rolls' folders and collects the rolls it changed; one more for each photo
 * table then moves the files' locations, whichever roll they belong to.
 */
#include "RollFolderMove.h"

#include "Database.h"
#include "SqlStatement.h"
#include "StoredPath.h"

namespace RollFolderMove {

QList<MovedRoll> follow(Database& database, const QString& from, const QString& to)
{
    const QString source = StoredPath::encodeFolder(from);
    const QString target = StoredPath::encodeFolder(to);
    const QString oldName = StoredPath::fileNameWithoutExtension(source);
    const QString newName = StoredPath::fileNameWithoutExtension(target);
    // ?1 the old folder, ?2 the new one: a location at or below ?1 (a
    // folder stored with or without its final "/") moves below ?2.
    const QString below = QStringLiteral("(rtrim(%1, '/') = ?1 OR substr(%1, 1, length(?1) + 1) = ?1 || '/')");
    // With ?1 "p/old" and ?2 "p/new", "p/old/a.jpg" keeps its characters from the sixth on and
    // becomes "p/new/a.jpg".
    const QString moved = QStringLiteral("?2 || substr(%1, length(?1) + 1)");

    QList<MovedRoll> rolls;
    // SQLite works out both assignments from the row's old values, so the name test still sees the
    // old folder.
    database.forEachRow(QStringLiteral("UPDATE \"filmRoll\" SET \"directoryURL\" = %1, "
                                       "\"name\" = CASE WHEN rtrim(\"directoryURL\", '/') = ?1 AND \"name\" = ?3 "
                                       "THEN ?4 ELSE \"name\" END WHERE %2 RETURNING \"id\", \"directoryURL\"")
                            .arg(moved.arg(QStringLiteral("\"directoryURL\"")), below.arg(QStringLiteral("\"directoryURL\""))),
        {source, target, oldName, newName}, [&](const SqlStatement& row) {
            rolls.append({row.requiredInt64(0), StoredPath::decodeStored(row.requiredText(1))});
        });
    for (const QString& table : {QStringLiteral("filmPhoto"), QStringLiteral("departedPhoto")}) {
        // The "/" ending the prefix keeps files in a sibling "old2" where they are when "old"
        // moves.
        database.execute(QStringLiteral("UPDATE \"%1\" SET \"url\" = %2 WHERE substr(\"url\", 1, length(?1) + 1) = ?1 || '/'")
                             .arg(table, moved.arg(QStringLiteral("\"url\""))),
            {source, target});
    }
    return rolls;
}

} // namespace RollFolderMove
