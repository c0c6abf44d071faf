#pragma once

#include "DocumentCoding.h"

// JSON documents read from and written to files, for every type nlohmann-json
// can convert (to_json / from_json). File failures throw FileAccessError,
// coding failures CodingError.
namespace JsonCoding {

// Parses bytes as one JSON document; `source` names them in errors.
nlohmann::json parse(const QByteArray& bytes, const QString& source);
// The document's bytes; `indent` < 0 writes it on one line.
QByteArray serialize(const nlohmann::json& document, int indent = -1);

template <typename T>
T decode(const QByteArray& bytes, const QString& source)
{
    return DocumentCoding::decode<T>(bytes, source, &JsonCoding::parse);
}

// Reads the whole file, then decodes one value from it.
template <typename T>
T decode(const QString& path)
{
    return DocumentCoding::decodeFile<T>(path, &JsonCoding::parse);
}

// The same for each file in order; the first failure ends it.
template <typename T>
QList<T> decode(const QStringList& paths)
{
    return DocumentCoding::decodeFiles<T>(paths, &JsonCoding::parse);
}

template <typename T>
QByteArray encode(const T& value, int indent = -1)
{
    return serialize(DocumentCoding::toTree(value, QStringLiteral("JSON")), indent);
}

// Encodes the value and writes it as the file's whole new content.
template <typename T>
void write(const T& value, const QString& path, int indent = -1)
{
    FileUtilities::writeWholeFile(path, encode(value, indent));
}

// The encoded value as text.
template <typename T>
QString json(const T& value, int indent = -1)
{
    return QString::fromUtf8(encode(value, indent));
}

} // namespace JsonCoding
