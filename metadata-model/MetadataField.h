#pragma once

class MetadataEncoder;

// One tag-bound field of a metadata record, as the encoding walk sees it:
// it puts its keys (none, one, or a nested record's) into the record's object.
class MetadataField {
public:
    virtual void encodeField(MetadataEncoder& encoder) const = 0;

protected:
    ~MetadataField() = default;
};
