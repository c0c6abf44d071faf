/*
 * Finds the scans of a folder by their names and by whether they are there, without opening them.
 * in() and below() share one walk and differ only in whether it enters subfolders. Names that are
 * not valid UTF-8 are looked up separately and logged for each folder walked.
 */
#include "FolderScans.h"

#include "FileUtilities.h"
#include "FilmPhoto.h"
#include "StorageCoordinatorLog.h"
#include "StoredPath.h"
#include "UndecodableNames.h"

#include <QDir>
#include <QFileInfo>

namespace FolderScans {

namespace {

// The listing is sorted by name with files and folders mixed, so the scans of a subfolder come at
// that folder's place among its neighbours.
void appendBelow(const QString& folder, QStringList& images, bool recursive)
{
    logUndecodable(folder);
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = folder + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (recursive && !entry.isSymLink())
                appendBelow(path, images, true);
            continue;
        }
        try {
            if (!isScratchName(path) && isImage(path))
                images.append(path);
        } catch (const std::exception&) {
            // Gone again since the listing: nothing to add.
        }
    }
}

} // namespace

bool isScratchName(const QString& path)
{
    // The comparison heeds case: "temp01.tif" and "template.tif" match, "Temp01.tif" does not.
    return StoredPath::fileNameWithoutExtension(path).startsWith(u"temp");
}

bool isImage(const QString& path)
{
    if (!FilmPhoto::hasImageName(path))
        return false;
    if (!QFileInfo::exists(path))
        throw FileAccessError(path, QStringLiteral("No such file or directory"));
    return true;
}

QStringList in(const QString& folder)
{
    QStringList images;
    appendBelow(folder, images, false);
    return images;
}

QStringList below(const QString& folder)
{
    QStringList images;
    appendBelow(folder, images, true);
    return images;
}

void logUndecodable(const QString& folder)
{
    for (const QString& name : UndecodableNames::filesIn(folder)) {
        if (FilmPhoto::hasImageName(name) && !isScratchName(name)) {
            qCWarning(lcStorageCoordinator, "Left out %s of %s: its name is not valid UTF-8; it must be renamed",
                qUtf8Printable(name), qUtf8Printable(StoredPath::lastPathComponent(folder)));
        }
    }
}

bool leftOutByName(const QString& path)
{
    const QString stored = StoredPath::encode(path);
    // A file may truly have U+FFFD in its name. It then exists under this path and is not left
    // out.
    if (!StoredPath::lastPathComponent(stored).contains(QChar::ReplacementCharacter) || QFileInfo::exists(stored))
        return false;
    logUndecodable(stored.section(u'/', 0, -2));
    return true;
}

} // namespace FolderScans
