#include "MovedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace MovedFolder {

namespace {

bool holds(const QString& folder, const QString& name)
{
    return QFileInfo::exists(folder + u'/' + name);
}

} // namespace

std::optional<Node> nodeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return Node{qint64(status.st_dev), qint64(status.st_ino)};
}

std::optional<QString> find(const QString& folder, const Node& node, const QSet<QString>& scans)
{
    const QFileInfo watched(folder);
    if (watched.exists())
        return std::nullopt;
    QDir parent = watched.dir();
    // Hidden folders too: a folder may well be renamed to a hidden name, and
    // its roll follows it as the file manager shows it.
    const QFileInfoList folders = parent.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& candidate : folders) {
        const QString path = candidate.absoluteFilePath();
        // Back at its own name since the look above: it came back, it did
        // not move.
        if (path == watched.absoluteFilePath())
            continue;
        if (nodeOf(path) == node
            && (scans.isEmpty()
                || std::any_of(scans.begin(), scans.end(), [&](const QString& name) { return holds(path, name); })))
            return path;
    }
    return std::nullopt;
}

} // namespace MovedFolder
