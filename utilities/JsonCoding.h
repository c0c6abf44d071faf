#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "FileUtilities.h"
#include "RollkeepError.h"

// Thrown when a keyed document cannot be decoded into the wanted value, or a
// value cannot be encoded.
class CodingError : public RollkeepError {
public:
    CodingError(QString source, QString reason);
    QString description() const override;
    const QString& reason() const { return m_reason; }
    ROLLKEEP_ERROR_CLONEABLE(CodingError)

private:
    QString m_source;
    QString m_reason;
};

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
    try {
        return parse(bytes, source).get<T>();
    } catch (const nlohmann::json::exception& error) {
        throw CodingError(source, QString::fromUtf8(error.what()));
    }
}

// Reads the whole file, then decodes one value from it.
template <typename T>
T decode(const QString& path)
{
    return decode<T>(FileUtilities::readWholeFile(path), path);
}

// The same for each file in order; the first failure ends it.
template <typename T>
QList<T> decode(const QStringList& paths)
{
    QList<T> values;
    values.reserve(paths.size());
    for (const QString& path : paths)
        values.append(decode<T>(path));
    return values;
}

template <typename T>
QByteArray encode(const T& value, int indent = -1)
{
    try {
        return serialize(nlohmann::json(value), indent);
    } catch (const nlohmann::json::exception& error) {
        throw CodingError(QStringLiteral("JSON"), QString::fromUtf8(error.what()));
    }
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
