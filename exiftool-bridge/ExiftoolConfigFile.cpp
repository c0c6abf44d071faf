/*
 * Keeps a copy on disk of the configuration compiled in as a Qt resource. path() compares the two
 * texts and writes only when they differ, then returns the copy's location. A FileAccessError on
 * the way is turned into a launchFailed error, which keeps its path and reason.
 */
#include "ExiftoolConfigFile.h"

#include "ExiftoolError.h"
#include "FileUtilities.h"
#include "PrivateWorkingFolder.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString fileName = u"rollkeep-exiftool.config"_s;

} // namespace

QByteArray ExiftoolConfigFile::contents()
{
    QFile resource(u":/exiftool-bridge/rollkeep-exiftool.config"_s);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QString ExiftoolConfigFile::path()
{
    const QByteArray text = contents();
    // contents() gives empty text for a resource that cannot be opened, so a missing and an empty
    // configuration end here alike.
    if (text.isEmpty())
        throw ExiftoolError::launchFailed(fileName, u"the configuration is missing from the program"_s);
    try {
        const PrivateWorkingFolder folder = PrivateWorkingFolder::open();
        // Written aside and renamed over, so a bridge starting meanwhile
        // never reads half a file.
        if (folder.readFile(fileName) != text)
            folder.writeFile(fileName, text);
        return folder.filePath(fileName);
    } catch (const FileAccessError& error) {
        throw ExiftoolError::launchFailed(error.path(), error.reason());
    }
}
