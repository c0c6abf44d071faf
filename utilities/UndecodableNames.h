#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File names that are not valid UTF-8, such as "caf\xe9.jpg" written by a
// system set to Latin-1. Qt names files by text, so it cannot reach such a
// file: its folder listings leave the file out, and a name read elsewhere
// (from the kernel) holds U+FFFD in place of the bytes and names nothing.
// These functions read the names' bytes, to say which files were left out.
namespace UndecodableNames {

bool isValidUtf8(const QByteArray& name);

// The name as a person can read it: what is valid UTF-8 as it is, each
// other byte as "\xNN" ("caf\xe9.jpg").
QString readable(const QByteArray& name);

// The files (not the folders) in `folder` itself, not below it, whose names
// are not valid UTF-8, each in its readable form, sorted. None when the
// folder cannot be read.
QStringList filesIn(const QString& folder);

} // namespace UndecodableNames
