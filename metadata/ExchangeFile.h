#pragma once

#include <QByteArray>
#include <QString>

// Writes an exchange document: creates its folder with the parents, then
// replaces the file in one step, so exiftool never reads half a document and
// a failed write keeps the old one. Throws FileAccessError.
struct ExchangeFile {
    static void write(const QString& target, const QByteArray& document);
};
