#include "FileUtilities.h"

#include <QFileInfo>

namespace FileUtilities {

bool fileExists(const QString& path, bool& isDirectory)
{
    const QFileInfo info(path);
    const bool exists = !path.isEmpty() && info.exists();
    isDirectory = exists && info.isDir();
    return exists;
}

bool fileIsDirectory(const QString& path)
{
    bool isDirectory = false;
    return fileExists(path, isDirectory) && isDirectory;
}

} // namespace FileUtilities
