#pragma once

#include <QString>

// Existence tests on file-system paths. Both follow symbolic links, so a link
// to a folder counts as a folder.
namespace FileUtilities {

// Whether an item exists at the path. `isDirectory` is always written: true
// only when the item exists and is a folder.
bool fileExists(const QString& path, bool& isDirectory);

// Whether an item exists at the path and is a folder.
bool fileIsDirectory(const QString& path);

} // namespace FileUtilities
