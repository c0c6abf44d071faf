#pragma once

#include "FileIdentity.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class Database;
class SqlStatement;

// The identity of each photo's file as the catalogue records it (the columns
// "fileDevice", "fileInode", "fileSize", "fileModified", "fileBorn" and
// "fileFingerprint" of "filmPhoto" and "departedPhoto"): what a folder roll's
// photo follows when its file is renamed. Absent for photos whose file was
// never looked at since.
namespace PhotoIdentities {

// A roll's photo: its id, its stored location and its file's identity.
struct Stored {
    qint64 id = 0;
    QString url;
    std::optional<FileIdentity> identity;
};

// The six column values, in the order above; NULL where unknown (the inode
// and device of a file system without stable inodes, a fingerprint not
// read yet).
QVariantList columnValues(const std::optional<FileIdentity>& identity);
// Read from the six columns starting at `first`.
std::optional<FileIdentity> fromRow(const SqlStatement& row, int first);

// Records the identity of the photo's file.
void record(Database& database, qint64 photoID, const std::optional<FileIdentity>& identity);
// The same for the roll's photo at the stored location.
void recordAt(Database& database, qint64 roll, const QString& url, const std::optional<FileIdentity>& identity);
// The roll's photo at the stored location.
std::optional<Stored> photoAt(Database& database, qint64 roll, const QString& url);
// Every photo of the roll.
QList<Stored> ofRoll(Database& database, qint64 roll);

// The rows a few arriving files may be: those at their names (in any case of
// ASCII letters) and those of their inode numbers or sizes, as a rename keeps
// those. Every row an arriving file can be matched with is among them, so
// a few files heard of one by one are decided from these rather than from
// the whole of a roll that may be growing by thousands.
struct Candidates {
    QString names;
    QString inodes;
    QString sizes;

    static Candidates of(const QList<std::pair<QString, std::optional<FileIdentity>>>& files);
    // The condition on a row, its values bound from parameter `first` on.
    QString condition(int first) const;
    QVariantList values() const { return {names, inodes, sizes}; }
};

// The roll's photos that the arriving files may be.
QList<Stored> ofRoll(Database& database, qint64 roll, const Candidates& near);

} // namespace PhotoIdentities
