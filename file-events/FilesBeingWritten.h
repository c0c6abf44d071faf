#pragma once

#include <QSet>
#include <QString>

#include <mutex>

// The files of the watched folders that some program has open for writing,
// as far as the folders' events tell: a file is in the set from the moment
// it is made or has data written to it until it is closed after writing,
// deleted or moved out of the watched folders. A file renamed within them
// keeps its place in the set under the new name.
//
// Each file is kept under its path as every stream watching its folder
// knows it. Only what happened while a stream watched the folder is known:
// a file opened before and not written since is not in the set.
//
// The event thread changes the set; any thread may ask it.
class FilesBeingWritten {
public:
    void add(const QString& path);
    // Removes the file; true when it was in the set.
    bool take(const QString& path);
    // Every file below `from` is now below `to`.
    void moveFolder(const QString& from, const QString& to);
    // Forgets the files directly inside `folder` (it is no longer watched).
    void forgetInside(const QString& folder);

    bool contains(const QString& path) const;

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_paths;
};
