#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "RollkeepError.h"

// Thrown when a file cannot be read or written.
class FileAccessError : public RollkeepError {
public:
    FileAccessError(QString path, QString reason);
    QString description() const override;
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    ROLLKEEP_ERROR_CLONEABLE(FileAccessError)

private:
    QString m_path;
    QString m_reason;
};

// Existence tests and whole-file reads and writes on file-system paths.
namespace FileUtilities {

// Whether an item exists at the path. `isDirectory` is always written: true
// only when the item exists and is a folder. Symbolic links are followed, so
// a link to a folder counts as a folder.
bool fileExists(const QString& path, bool& isDirectory);

// Whether an item exists at the path and is a folder (links followed).
bool fileIsDirectory(const QString& path);

// The same for the local path of a file URL; any other URL names nothing.
bool fileExists(const QUrl& url, bool& isDirectory);
bool fileIsDirectory(const QUrl& url);

// The whole content of the file. Throws FileAccessError.
QByteArray readWholeFile(const QString& path);

// Replaces the file's content with `bytes` through a temporary file that takes
// the file's place only once it is complete, so a failed write leaves the old
// content. Throws FileAccessError.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// Gives the file at `path` the content `bytes` through a new file that is
// renamed over it once complete. Unlike writeWholeFile, a symbolic link at
// `path` is replaced, never written through: for files that other programs
// read (exiftool's exchange files). Throws FileAccessError.
void replaceFile(const QString& path, const QByteArray& bytes);

} // namespace FileUtilities
