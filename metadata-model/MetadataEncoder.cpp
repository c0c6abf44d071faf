/*
 * Files values under the key's text alone; its integer reading plays no part.
 */
#include "MetadataEncoder.h"

void MetadataEncoder::encode(const SomeCodingKey& key, nlohmann::json value)
{
    m_object[key.stringValue().toStdString()] = std::move(value);
}
