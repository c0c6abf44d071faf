#pragma once

#include "FileIdentity.h"

#include <QHash>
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
//   folder restored from a copy gets its inodes back shuffled), unless the
//   fingerprints of the contents, both known, tell another file;
// - a file takes a photo or kept values from another name only when exactly
//   one of them matches it and it matches no other file: by device, inode
//   and birth time (proof enough to follow a rename over a name that still
//   holds a look-alike), or by size, modification time and fingerprint, or
//   by device, inode, size and modification time where a birth time is not
//   known, or by size and modification time alone: on volumes without
//   stable inodes, and elsewhere where the file does not look like its own
//   name's photo (a copy restored from a backup after renames the catalogue
//   followed). All but proof never take a photo whose name still holds its
//   look-alike, nor a file whose own name's photo it looks like;
// - on a volume whose names ignore case, two names that differ only in
//   case are one: the photo of the name follows the listing's spelling;
// - otherwise the photo of the name stays and takes the file's identity (a
//   metadata writer rewrites a scan through a copy), or the values kept for
//   the name come back, or the file is new; where the contents tell that
//   the file is not the one the name's photo or kept values were of (the
//   fingerprints differ for the same size and time, or the file holds the
//   very contents of another photo or kept values), they stay kept for
//   their own file.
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

// Whether the file may be the one known: the same device and inode, or the
// same size and modification time. What the callers look up on disk before
// deciding.
bool mayBe(const FileIdentity& file, const FileIdentity& known);

// What the roll's records say of the listed files' contents before any is
// read: a file's fingerprint is read once, and only where it counts.
class Contents {
public:
    Contents(const QList<Known>& photos, const QList<Known>& kept, bool namesIgnoreCase);

    // The fingerprint recorded for this very file, unchanged since: on a
    // volume with stable inodes the record of its device, inode and birth
    // time; elsewhere its own name's photo's, where no other photo or kept
    // values have its size and time (else the file at the name may be any
    // of them).
    std::optional<qint64> recorded(const Arriving& file) const;
    // Whether deciding what the file is compares its own fingerprint: some
    // photo or kept values with a fingerprint have its size and time, and
    // no record proves it the same file.
    bool decides(const Arriving& file) const;

private:
    // Photos (indexed from 0) and kept values (after them) with the size
    // and modification time.
    QList<qsizetype> alike(const FileIdentity& identity) const;
    const Known& known(qsizetype index) const;

    const QList<Known>& m_photos;
    const QList<Known>& m_kept;
    const bool m_ignoreCase;
    QHash<std::pair<qint64, qint64>, QList<qsizetype>> m_bySignature;
    QHash<std::pair<qint64, qint64>, QList<qsizetype>> m_byInode;
};

} // namespace FileArrivals
