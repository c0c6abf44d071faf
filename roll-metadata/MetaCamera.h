#pragma once

#include "EXIFTagConstants.h"
#include "Metadata.h"
#include "MetadataEncodable.h"
#include "OptionalMetadata.h"
#include "RKCamera.h"

#include <optional>

// The camera tags of one image, from a catalogue camera. They replace the
// camera the image states itself: its XMP copies of make, model and serial
// number and a DNG's body serial number go, and so does its serial number
// where this camera has none, since it would be another camera's.
struct MetaCamera : MetadataEncodable {
    Metadata<QString> make{QString(), EXIF::Make};
    Metadata<QString> model{QString(), EXIF::Model};
    OptionalMetadata<QString> serialNumber{std::nullopt, EXIF::SerialNumber};
    // Written only into an image that has none (the write command sees to
    // it): a DNG's names the sensor whose colour profile a raw converter
    // looks up.
    Metadata<QString> uniqueCameraModel{QString(), EXIF::UniqueCameraModel};

    // Nothing for no camera. The unique model is "make model"; the custom
    // name plays no part.
    static std::optional<MetaCamera> from(const std::optional<RKCamera>& camera);
    // Keys "make", "model", "serialNumber", "uniqueCameraModel", each required.
    static MetaCamera decode(const nlohmann::json& json);

    void forEachField(const FieldVisitor& visit) const override;
    QString description() const;

    friend bool operator==(const MetaCamera& left, const MetaCamera& right);
    // Make less and model less, both: not a strict weak ordering, so never
    // sort by it.
    friend bool operator<(const MetaCamera& left, const MetaCamera& right);
};

size_t qHash(const MetaCamera& camera, size_t seed = 0);
