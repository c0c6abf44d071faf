/*
 * Checks for an object once, on construction, so that lookups by key can rely on it. The reader
 * keeps only a reference: the JSON value must outlive it.
 */
#include "MetadataKeyedReader.h"

using namespace Qt::Literals::StringLiterals;

MetadataKeyedReader::MetadataKeyedReader(const nlohmann::json& json)
    : m_json(json)
{
    if (!m_json.is_object())
        throw MetadataDecodingError(u"Expected a keyed object but found %1."_s.arg(QString::fromLatin1(json.type_name())));
}

bool MetadataKeyedReader::contains(const char* key) const
{
    return m_json.contains(key);
}

const nlohmann::json& MetadataKeyedReader::at(const char* key) const
{
    if (!contains(key))
        throw MetadataDecodingError(u"No value for the key \"%1\"."_s.arg(QString::fromUtf8(key)));
    return m_json.at(key);
}
