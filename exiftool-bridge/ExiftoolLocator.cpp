/*
 * Works out which exiftool program to run. A given location settles the matter without a search;
 * otherwise the resource folders come before the PATH folders and the first executable file wins.
 * Each place is noted in searched before it is tested, so a miss can name them all and a hit is
 * the last entry.
 */
#include "ExiftoolLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString programName = u"exiftool"_s;
}

bool ExiftoolLocator::isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // isFile() is needed because a folder with search permission also counts as executable.
    return info.exists() && info.isFile() && info.isExecutable();
}

QStringList ExiftoolLocator::resourceFolders()
{
    // applicationDirPath() needs the application object; a library used
    // without one simply has no resources folder.
    if (!QCoreApplication::instance())
        return {};
    const QString binaryFolder = QCoreApplication::applicationDirPath();
    // For a binary in /opt/app/bin these are /opt/app/bin/share/rollkeep and
    // /opt/app/share/rollkeep.
    return {QDir::cleanPath(binaryFolder + u"/share/rollkeep"_s),
            QDir::cleanPath(binaryFolder + u"/../share/rollkeep"_s)};
}

ExiftoolLocator::Result ExiftoolLocator::locate(const std::optional<QString>& given)
{
    return locate(given, qEnvironmentVariable("PATH"));
}

ExiftoolLocator::Result ExiftoolLocator::locate(const std::optional<QString>& given,
                                                const QString& pathVariable)
{
    Result result;
    if (given) {
        // An empty path stays empty, so found() is false. For any other path found() is true
        // without a look at the disk; isExecutableFile() tells whether it can run.
        const QString location = given->isEmpty() ? QString() : QFileInfo(*given).absoluteFilePath();
        result.searched.append(location.isEmpty() ? *given : location);
        result.location = location;
        return result;
    }

    QStringList candidates;
    for (const QString& folder : resourceFolders())
        candidates.append(folder + u'/' + programName);
    // A PATH of “/usr/bin::tools:/opt/x” adds only /usr/bin/exiftool and /opt/x/exiftool, in that
    // order.
    for (const QString& folder : pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        // An empty or relative PATH entry would depend on the working folder.
        if (QDir::isAbsolutePath(folder))
            candidates.append(QDir::cleanPath(folder + u'/' + programName));
    }
    for (const QString& candidate : candidates) {
        result.searched.append(candidate);
        if (isExecutableFile(candidate)) {
            result.location = candidate;
            break;
        }
    }
    return result;
}
