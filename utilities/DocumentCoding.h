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

// What JSON and property-list coding share: a document format parses bytes
// into an nlohmann-json tree, and values convert to and from that tree with
// their to_json / from_json.
namespace DocumentCoding {

// `parse(bytes, source)` gives the tree; the tree is converted to T.
template <typename T, typename Parse>
T decode(const QByteArray& bytes, const QString& source, Parse parse)
{
    try {
        return parse(bytes, source).template get<T>();
    } catch (const nlohmann::json::exception& error) {
        throw CodingError(source, QString::fromUtf8(error.what()));
    }
}

// Reads the whole file, then decodes one value from it.
template <typename T, typename Parse>
T decodeFile(const QString& path, Parse parse)
{
    return decode<T>(FileUtilities::readWholeFile(path), path, parse);
}

// The same for each file in order; the first failure ends it.
template <typename T, typename Parse>
QList<T> decodeFiles(const QStringList& paths, Parse parse)
{
    QList<T> values;
    values.reserve(paths.size());
    for (const QString& path : paths)
        values.append(decodeFile<T>(path, parse));
    return values;
}

template <typename T>
nlohmann::json toTree(const T& value, const QString& format)
{
    try {
        return nlohmann::json(value);
    } catch (const nlohmann::json::exception& error) {
        throw CodingError(format, QString::fromUtf8(error.what()));
    }
}

} // namespace DocumentCoding
