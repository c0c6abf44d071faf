#pragma once

#include "DepartedPhotos.h"
#include "FSEvent.h"

#include <QElapsedTimer>
#include <QStringList>

// The files removed one by one on the way to the removal of the watched
// folder itself. `rm -rf` deletes every file before the folder, and a move
// to another drive is a copy and then such a deletion, so a folder that goes
// away is often reported file by file first. Once the folder is gone, the
// photos of those files come back: a roll keeps its photos while its folder
// is away.
//
// Anything that adds, renames or rewrites a file below the folder shows that
// it is not leaving, and so does a long pause between two removals.
class FolderDeparture {
public:
    // One change below the folder, in the order reported.
    void follow(const FSEvent& event);
    // The photos of the files just removed that were deleted without being
    // kept (they carried no value of the user's): they come back with the
    // others should the folder be leaving.
    void leftUnkept(const QList<DepartedPhotos::Unkept>& photos);
    // Whether files were removed since the folder was last seen in use.
    bool isLeaving() const { return !m_removed.isEmpty(); }
    struct Left {
        QStringList files;
        QList<DepartedPhotos::Unkept> unkept;
    };
    // The files removed since the folder was last seen in use, and their
    // unkept photos; forgotten once taken.
    Left take();

private:
    QStringList m_removed;
    QList<DepartedPhotos::Unkept> m_unkept;
    QElapsedTimer m_lastRemoval;
};
