#pragma once

#include "FileIdentity.h"

#include <QList>
#include <QString>

#include <optional>

// What each file listed in a roll's folder is, decided from the listing, the
// roll's photos and the values it keeps for departed files, all at once.
// The callers (a folder's catch-up, a batch of changes the watch heard of,
// Refresh Folder) only apply what it decides, so that each path ends the
// same for the same files.
//
// A file's identity is evidence, not proof: inode numbers are reused, FAT
// and exFAT have none and ignore case. So:
// - a file under the name of a photo, with the size and modification time
//   that photo's file had, is that photo's file, whatever its inode (a
//   folder restored from a copy gets its inodes back shuffled);
// - a file takes a photo or kept values from another name only when exactly
//   one of them matches it and it matches no other file: by device, inode
//   and birth time (proof enough to follow a rename over a name that still
//   holds a look-alike), or by device, inode, size and modification time
//   where a birth time is not known, or by size and modification time on
//   volumes without stable inodes, where fingerprints of the contents, if
//   both sides have one, must agree too (so that of the scans of a card
//   saved in one second, each finds its own; two files without fingerprint
//   or with the same contents stay alike); the last two never take a photo
//   whose name still holds its look-alike, nor a file whose own name's
//   photo it looks like;
// - on a volume whose names ignore case, two names that differ only in
//   case are one: the photo of the name follows the listing's spelling;
// - otherwise the photo of the name stays and takes the file's identity (a
//   metadata writer rewrites a scan through a copy), or the values kept for
//   the name come back, or the file is new.
namespace FileArrivals {

struct Arriving {
    QString stored; // the stored location
    std::optional<FileIdentity> identity;
};

// A photo of the roll, or values it keeps for a departed file.
struct Known {
    qint64 id = 0;
    QString stored;
    std::optional<FileIdentity> identity;
    qint64 recency = 0; // for kept values: the later kept, the higher; the latest kept for a name wins
};

struct Decision {
    enum class Kind {
        unchanged, // the photo of its name, with the same identity
        recorded, // the photo `known`, found under its name (in another case
                  // where names ignore case), takes the file's identity and spelling
        moved, // the photo `known` follows its file from another name
        broughtBack, // the values kept as `known` come back with the file
        fresh, // a new photo
    };
    Kind kind = Kind::fresh;
    qint64 known = 0;
};

struct Outcome {
    QList<Decision> decisions; // one per arriving file, in its order
    QList<qint64> displaced; // photos whose names the files take, to depart first
};

// `alsoThere` are files that are there under the names of photos the
// listing passes over (a change the watch heard of lists a few files only):
// they are not decided, but a photo whose name still holds its look-alike
// stays there.
Outcome decide(const QList<Arriving>& listing, const QList<Arriving>& alsoThere, const QList<Known>& photos,
    const QList<Known>& kept, bool namesIgnoreCase);

// Whether the file may be the one known: the same device and inode, or on a
// volume without stable inodes the same size and modification time. What
// the callers look up on disk before deciding.
bool mayBe(const FileIdentity& file, const FileIdentity& known);

} // namespace FileArrivals
