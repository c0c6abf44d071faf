/*
 * A key listed here replaces any value an earlier field wrote under it.
 */
#include "RemovedTags.h"

#include "MetadataEncoder.h"

const char* const RemovedTags::removalValue = "-";

void RemovedTags::encodeField(MetadataEncoder& encoder) const
{
    for (const QString& key : m_keys)
        encoder.encode(SomeCodingKey(key), removalValue);
}
