#pragma once

#include "ExifTag.h"
#include "MetadataField.h"

#include <QDateTime>
#include <QHashFunctions>

#include <optional>

// A point in time written as EXIF states one: the local date-time text
// under the date tag and, under its offset tag, the offset of the machine's
// zone from UTC at that moment (ExifDateFormat), so that the moment is the
// same wherever the image is read. Absent, neither key is written.
class ZonedDateMetadata : public MetadataField {
public:
    ZonedDateMetadata(std::optional<QDateTime> value, const ExifTag<QDateTime>& dateTag,
                      const ExifTag<QDateTime>& offsetTag);

    const std::optional<QDateTime>& wrappedValue() const { return m_value; }
    void setWrappedValue(std::optional<QDateTime> value) { m_value = std::move(value); }

    void encodeField(MetadataEncoder& encoder) const override;

    friend bool operator==(const ZonedDateMetadata& left, const ZonedDateMetadata& right)
    {
        return left.m_value == right.m_value;
    }
    friend size_t qHash(const ZonedDateMetadata& wrapper, size_t seed = 0)
    {
        return wrapper.m_value ? qHashMulti(seed, 1, *wrapper.m_value) : qHash(0, seed);
    }

private:
    QString m_dateTag;
    QString m_offsetTag;
    std::optional<QDateTime> m_value;
};
