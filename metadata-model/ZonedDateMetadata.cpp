/*
 * Turns one stored moment into two EXIF entries, the local date-time text and its UTC offset. Both
 * are derived from the same value in one call, so the pair belongs together.
 */
#include "ZonedDateMetadata.h"

#include "ExifDateFormat.h"
#include "MetadataEncoder.h"
#include "MetadataValueCoding.h"

// Only the names of the two tags are kept, not the tag objects.
ZonedDateMetadata::ZonedDateMetadata(std::optional<QDateTime> value, const ExifTag<QDateTime>& dateTag,
                                     const ExifTag<QDateTime>& offsetTag)
    : m_dateTag(dateTag.name())
    , m_offsetTag(offsetTag.name())
    , m_value(std::move(value))
{
}

void ZonedDateMetadata::encodeField(MetadataEncoder& encoder) const
{
    if (!m_value)
        return;
    encoder.encode(SomeCodingKey(m_dateTag), MetadataValueCoding<QDateTime>::encode(*m_value));
    encoder.encode(SomeCodingKey(m_offsetTag), ExifDateFormat::offsetText(*m_value).toStdString());
}
