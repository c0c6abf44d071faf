#include "FolderRollMatch.h"

#include "StoredPath.h"

#include <QFileInfo>

namespace FolderRollMatch {

namespace {

// The folder with every symbolic link on its way followed; empty when it is
// not there.
QString resolved(const QString& folder)
{
    return QFileInfo(StoredPath::encodeFolder(folder)).canonicalFilePath();
}

} // namespace

std::optional<FilmRoll> rollMirroring(Database& database, const QString& folder)
{
    const QList<FilmRoll> folderRolls
        = FilmRoll::fetchAll(database, QStringLiteral("WHERE \"t\".\"directoryURL\" IS NOT NULL ORDER BY \"t\".\"id\""));
    // The plain comparison first: it needs no look at the disk, and a roll
    // whose folder is away right now still owns its path.
    const QString key = StoredPath::encodeFolder(folder);
    for (const FilmRoll& roll : folderRolls) {
        if (StoredPath::encodeFolder(*roll.directoryURL) == key)
            return roll;
    }
    const QString target = resolved(folder);
    if (target.isEmpty())
        return std::nullopt;
    for (const FilmRoll& roll : folderRolls) {
        if (resolved(*roll.directoryURL) == target)
            return roll;
    }
    return std::nullopt;
}

} // namespace FolderRollMatch
