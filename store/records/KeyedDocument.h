#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The keyed-document form of the catalogue's records: an nlohmann::json
// object whose keys are the records' field names. The same document is
// written as JSON or as an XML property list (the models backup carries
// either). Reading a required key that is missing or of the wrong type
// throws a decoding StoreError; an optional key that is missing (or null)
// reads as absent.
namespace KeyedDocument {

using Json = nlohmann::json;

QString requiredText(const Json& document, const char* key);
std::optional<QString> optionalText(const Json& document, const char* key);
qint64 requiredInteger(const Json& document, const char* key);
std::optional<qint64> optionalInteger(const Json& document, const char* key);
double requiredDouble(const Json& document, const char* key);
std::optional<double> optionalDouble(const Json& document, const char* key);
bool requiredBool(const Json& document, const char* key);
std::optional<QDateTime> optionalDate(const Json& document, const char* key);
const Json& requiredObject(const Json& document, const char* key);
// The value under `key` when present and not null.
const Json* optionalValue(const Json& document, const char* key);

std::string text(const QString& value);

// Sets `key` only when the value is present: absent fields are left out.
template <typename T>
void putOptional(Json& document, const char* key, const std::optional<T>& value)
{
    if (value)
        document[key] = *value;
}
void putOptional(Json& document, const char* key, const std::optional<QString>& value);

// A nested record (anything with toJson()/fromJson()) under `key`: left out
// when absent, read as absent when missing.
template <typename R>
void putOptionalRecord(Json& document, const char* key, const std::optional<R>& record)
{
    if (record)
        document[key] = record->toJson();
}
template <typename R>
std::optional<R> optionalRecord(const Json& document, const char* key)
{
    if (!optionalValue(document, key))
        return std::nullopt;
    return R::fromJson(requiredObject(document, key));
}
void putOptional(Json& document, const char* key, const std::optional<QDateTime>& value);

// The XML property-list text of a document and back (utilities'
// PropertyListCoding). A null, which a property list cannot hold, is left
// out, as an absent value.
std::string toPropertyList(const Json& document);
Json fromPropertyList(const std::string& xml);

} // namespace KeyedDocument
