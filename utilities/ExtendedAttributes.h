#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "PosixError.h"

// Extended attributes of the file at a path, kept in the "user." namespace:
// names are given and listed without that prefix. Symbolic links are followed.
// Every failing call throws PosixError.
namespace ExtendedAttributes {

// The value's bytes, exactly as many as the system returned.
QByteArray value(const QString& path, const QString& name);
// The value decoded as UTF-8, ill-formed sequences replaced by U+FFFD.
QString text(const QString& path, const QString& name);
// Creates the attribute or replaces its value.
void setValue(const QString& path, const QString& name, const QByteArray& bytes);
// Stores the text's UTF-8 bytes, with no terminator.
void setText(const QString& path, const QString& name, const QString& text);
// Fails when the file does not carry the name.
void remove(const QString& path, const QString& name);
// The names the file carries, in the order the system lists them.
QStringList names(const QString& path);

} // namespace ExtendedAttributes
