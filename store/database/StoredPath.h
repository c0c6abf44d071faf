#pragma once

#include <QString>

#include <optional>

// The stored text of a file location (a photo's scan, a roll's folder).
// Inside the program a location is an absolute path; in a column or a keyed
// document it is the plain path text, never percent-encoded. Every stored
// path is made by encode(), so the same file always gives the same text,
// which the UNIQUE (url, filmRollID) rule of the photo table relies on.
namespace StoredPath {

// The stored text of a location: absolute, with "." and ".." segments and
// doubled slashes resolved; a final "/" (a folder) is kept.
QString encode(const QString& path);
// The stored text of a folder without its final "/": "/a/b/" and "/a/b"
// are one folder.
QString encodeFolder(const QString& folder);

// The location a stored text names: a "file://" URL text is read as a URL,
// anything else as a path (a relative one against the working folder).
// Absent for a "file://" text that is no valid local file URL.
std::optional<QString> decode(const QString& stored);
// The same for a value read from a row or a document: a text that names no
// location throws a decoding StoreError.
QString decodeStored(const QString& stored);

// The last path component, a final "/" ignored ("/a/Roll 3/" gives "Roll 3").
QString lastPathComponent(const QString& path);
// The name without its last extension ("scan.final.jpg" gives "scan.final";
// a name with no dot, or only a leading one, stays whole).
QString deletingPathExtension(const QString& name);
// The last path component without its last extension.
QString fileNameWithoutExtension(const QString& path);

} // namespace StoredPath
