#pragma once

#include "EXIFTagConstants.h"
#include "Metadata.h"
#include "MetadataEncodable.h"
#include "OptionalMetadata.h"
#include "RKLens.h"

#include <optional>

// The lens tags of one image, from a catalogue lens. They replace the lens
// the image states itself: its XMP copies of the lens tags go, and so do
// its serial number and widest aperture where this lens has none, since
// they would be another lens's.
struct MetaLens : MetadataEncodable {
    Metadata<QString> make{QString(), EXIF::LensMake};
    Metadata<QString> model{QString(), EXIF::LensModel};
    OptionalMetadata<QString> serialNumber{std::nullopt, EXIF::LensSerialNumber};
    // Left empty by the conversion from the catalogue (the lens info holds
    // the widest aperture).
    OptionalMetadata<double> maxAperture{std::nullopt, EXIF::MaxApertureValue};
    Metadata<LensSpecification> lensInfo{LensSpecification(), EXIF::LensInfo};

    // Nothing for no lens; the lens info as the catalogue forms it.
    static std::optional<MetaLens> from(const std::optional<RKLens>& lens);
    // Keys "make", "model", "serialNumber", "maxAperture", "lensInfo".
    static MetaLens decode(const nlohmann::json& json);

    void forEachField(const FieldVisitor& visit) const override;
    QString description() const;

    friend bool operator==(const MetaLens& left, const MetaLens& right);
    // Make less and model less, both; never sort by it.
    friend bool operator<(const MetaLens& left, const MetaLens& right);
};

// Make, model and serial number only: lenses equal in those but not in lens
// info hash alike, which hashing allows.
size_t qHash(const MetaLens& lens, size_t seed = 0);
