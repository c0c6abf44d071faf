#pragma once

#include "MetadataEncoder.h"
#include "MetadataField.h"

#include <QString>

#include <functional>

// A metadata record: a plain record whose fields are tag wrappers. It lists
// its fields in declaration order, and encoding walks them into one object.
class MetadataEncodable {
public:
    using FieldVisitor = std::function<void(const MetadataField&)>;

    virtual ~MetadataEncodable() = default;

    // Every wrapper field, in declaration order; other members are left out.
    virtual void forEachField(const FieldVisitor& visit) const = 0;

    // The encoding walk. The object exists before any field is looked at, so
    // a record without fields still writes an empty object. The first error
    // ends the walk and is passed on.
    void encode(MetadataEncoder& encoder) const;

protected:
    MetadataEncodable() = default;
    MetadataEncodable(const MetadataEncodable&) = default;
    MetadataEncodable& operator=(const MetadataEncodable&) = default;
};

// A record that describes one image file, named by its absolute path.
class MetadataImage : public MetadataEncodable {
public:
    virtual QString sourceURL() const = 0;
    virtual void setSourceURL(const QString& path) = 0;

protected:
    MetadataImage() = default;
    MetadataImage(const MetadataImage&) = default;
    MetadataImage& operator=(const MetadataImage&) = default;
};
