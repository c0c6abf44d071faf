#pragma once

#include "DocumentCoding.h"

enum class PropertyListFormat { xml, binary };

// Property-list documents (XML or binary) read from and written to files, for
// every type nlohmann-json can convert: a property list is mapped to the same
// tree a JSON document gives (dictionaries, arrays, texts, numbers, Booleans;
// data as binary values, dates as ISO 8601 texts in UTC). Absent values in a
// dictionary are left out. File failures throw FileAccessError, coding
// failures CodingError.
namespace PropertyListCoding {

// The document in `bytes` (either format) as a tree; `source` names it in errors.
nlohmann::json parse(const QByteArray& bytes, const QString& source);
QByteArray serialize(const nlohmann::json& document, PropertyListFormat format);

template <typename T>
T decode(const QByteArray& bytes, const QString& source)
{
    return DocumentCoding::decode<T>(bytes, source, &PropertyListCoding::parse);
}

// Reads the whole file, then decodes one value from it.
template <typename T>
T decode(const QString& path)
{
    return DocumentCoding::decodeFile<T>(path, &PropertyListCoding::parse);
}

// The same for each file in order; the first failure ends it.
template <typename T>
QList<T> decode(const QStringList& paths)
{
    return DocumentCoding::decodeFiles<T>(paths, &PropertyListCoding::parse);
}

template <typename T>
QByteArray encode(const T& value, PropertyListFormat format)
{
    return serialize(DocumentCoding::toTree(value, QStringLiteral("property list")), format);
}

// Encodes the value and writes it as the file's whole new content.
template <typename T>
void write(const T& value, const QString& path, PropertyListFormat format = PropertyListFormat::binary)
{
    FileUtilities::writeWholeFile(path, encode(value, format));
}

// The encoded value as text (ill-formed UTF-8 replaced), meaningful for the
// XML format.
template <typename T>
QString plist(const T& value, PropertyListFormat format = PropertyListFormat::xml)
{
    return QString::fromUtf8(encode(value, format));
}

} // namespace PropertyListCoding
