/*
 * Maps a roll, or the folders that hold a set of files, to named lock files in the private working
 * folder and waits for each lock there, logging what it waits for. The caller holds the returned
 * locks for as long as its write runs, and takes the roll's before the folders'.
 */
#include "RollWriteLocks.h"

#include "PrivateWorkingFolder.h"
#include "RollMetadataLog.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RollWriteLocks {

FileLock roll(const PrivateWorkingFolder& folder, std::optional<qint64> roll)
{
    // Writes without a roll share the lock of id 0, just as they share one exchange file name.
    const qint64 id = roll.value_or(0);
    return folder.lock(u"Roll_%1.lock"_s.arg(id), [id] {
        qCInfo(lcFilmRollWriter, "Roll %lld is being written; waiting for that write to end",
            static_cast<long long>(id));
    });
}

std::vector<FileLock> folders(const PrivateWorkingFolder& folder, const QStringList& files)
{
    QSet<QString> paths;
    for (const QString& file : files) {
        const QFileInfo parent(QFileInfo(file).absolutePath());
        // One folder reached by two paths is one lock.
        const QString canonical = parent.canonicalFilePath();
        // The canonical path is empty for a folder that does not exist; the absolute path then
        // stands in, so that such folders do not all fall under one empty key.
        paths.insert(canonical.isEmpty() ? parent.absoluteFilePath() : canonical);
    }
    // A QSet has no stable order, so the sort is what gives every process the same one.
    QStringList ordered(paths.cbegin(), paths.cend());
    std::sort(ordered.begin(), ordered.end());

    std::vector<FileLock> locks;
    locks.reserve(size_t(ordered.size()));
    for (const QString& path : std::as_const(ordered)) {
        // A path holds slashes and may be long; its digest is always 40 hex digits, fit for a file
        // name.
        const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
        locks.push_back(folder.lock(u"Folder_%1.lock"_s.arg(QString::fromLatin1(digest)), [&path] {
            qCInfo(lcFilmRollWriter, "Another write runs in %s; waiting for it to end", qUtf8Printable(path));
        }));
    }
    return locks;
}

} // namespace RollWriteLocks
