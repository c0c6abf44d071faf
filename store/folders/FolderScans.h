#pragma once

#include <QString>
#include <QStringList>

// Which files below a roll's folder are its scans, as its folder watch
// judges them.
namespace FolderScans {

// Files whose name without extension begins with "temp" are other
// programs' scratch files.
bool isScratchName(const QString& path);

// Whether the file is a scan by its name (FilmPhoto::hasImageName); its
// content is never read. Throws when a file with such a name is not there.
bool isImage(const QString& path);

// Every file directly in `folder` that is not hidden, not a scratch file
// and is an image: the scans of a roll on that folder. Scans whose names
// cannot be read (not valid UTF-8) are left out, and logged.
QStringList in(const QString& folder);

// The same for every folder below `folder` too; symbolic links to folders
// are not entered.
QStringList below(const QString& folder);

// Logs each scan in `folder` itself that is left out because its name is
// not valid UTF-8, naming it readably, for the user to rename it.
void logUndecodable(const QString& folder);

// Whether a reported path is a name that was not valid UTF-8: it reaches us
// with U+FFFD in place of those bytes and names no file. Then the scans of
// its folder left out for that reason are logged.
bool leftOutByName(const QString& path);

} // namespace FolderScans
