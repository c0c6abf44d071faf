#pragma once

#include "ExifTag.h"
#include "MetadataField.h"

#include <QStringList>

// Tags a write takes out of the image: each key goes into the exchange
// file with the removal value. A record lists them beside a fact it writes
// when the image may state that fact otherwise, so that the image is left
// with one statement of it (a camera's own XMP copy of its make, a serial
// number of another camera).
//
// exiftool removes a tag whose imported value is "-" when it runs with -f;
// a text value of exactly "-" is then taken as a removal too.
class RemovedTags : public MetadataField {
public:
    template <typename... T>
    explicit RemovedTags(const ExifTag<T>&... tags)
        : m_keys{tags.name()...}
    {
    }

    template <typename T>
    void add(const ExifTag<T>& tag)
    {
        m_keys.append(tag.name());
    }

    void encodeField(MetadataEncoder& encoder) const override;

    static const char* const removalValue;

private:
    QStringList m_keys;
};
