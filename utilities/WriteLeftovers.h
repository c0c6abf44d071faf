#pragma once

#include <QString>
#include <QStringList>

// What an interrupted metadata write can leave beside the scans: exiftool
// rewrites a file as "<file>_exiftool_tmp" and renames it over the file,
// and a write through copies puts each copy in a folder
// ".rollkeep-replace-XXXXXX" beside the scan. A crash or a kill at the
// wrong moment leaves them behind; exiftool then refuses to write that file
// again ("Temporary file already exists").
namespace WriteLeftovers {

// The name exiftool gives the file it is rewriting.
QString exiftoolTempFile(const QString& file);

// The template (for QTemporaryDir) of a folder for copies beside `file`.
QString replaceFolderTemplate(const QString& file);

// Whether `path` is such a leftover, or lies in a folder for copies. Never
// a photo.
bool isLeftover(const QString& path);

// Removes what earlier writes of `files` left: each file's exiftool
// temporary file and every folder for copies in the files' folders. Call
// it only while no write of ours runs on those folders. Returns what it
// removed; what cannot be removed is left for exiftool to report.
QStringList remove(const QStringList& files);

} // namespace WriteLeftovers
