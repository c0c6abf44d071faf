#pragma once

#include <QByteArray>
#include <QString>

// Writes an exchange document: creates its folder with the parents, then
// replaces the file in one step, so exiftool never reads half a document, a
// failed write keeps the old one, and a symbolic link in the file's place is
// replaced rather than written through. Throws FileAccessError.
struct ExchangeFile {
    static void write(const QString& target, const QByteArray& document);
};
