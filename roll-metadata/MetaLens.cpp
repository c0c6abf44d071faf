/*
 * Turns a catalogue lens into the lens tags of one image, reads such a record back from JSON, and
 * hands its fields to a visitor, followed by the tags to remove. Identity rests on
 * MakeModelSerial; equality also compares the widest aperture and the lens info, which order and
 * hash leave out.
 */
#include "MetaLens.h"

#include "MakeModelSerial.h"
#include "MetadataKeyedReader.h"
#include "RemovedTags.h"
#include "XMPTagConstants.h"

std::optional<MetaLens> MetaLens::from(const std::optional<RKLens>& lens)
{
    if (!lens)
        return std::nullopt;
    MetaLens record;
    record.make.setWrappedValue(lens->make);
    record.model.setWrappedValue(lens->model);
    record.serialNumber.setWrappedValue(lens->serialNumber);
    record.lensInfo.setWrappedValue(lens->lensInfo());
    return record;
}

MetaLens MetaLens::decode(const nlohmann::json& json)
{
    const MetadataKeyedReader reader(json);
    MetaLens record;
    record.make = Metadata<QString>::decode(reader.at("make"));
    record.model = Metadata<QString>::decode(reader.at("model"));
    record.serialNumber = OptionalMetadata<QString>::decode(reader.at("serialNumber"));
    record.maxAperture = OptionalMetadata<double>::decode(reader.at("maxAperture"));
    record.lensInfo = Metadata<LensSpecification>::decode(reader.at("lensInfo"));
    return record;
}

void MetaLens::forEachField(const FieldVisitor& visit) const
{
    visit(make);
    visit(model);
    visit(serialNumber);
    visit(maxAperture);
    visit(lensInfo);
    RemovedTags replaced(XMP::Lens, XMP::LensID, XMP::LensMake, XMP::LensModel, XMP::LensSerialNumber, XMP::LensInfo,
                         XMP::MaxApertureValue);
    // Removed only where no serial was visited with a value above, so that one tag is not both
    // written and removed.
    if (!serialNumber.wrappedValue())
        replaced.add(EXIF::LensSerialNumber);
    // A record from the catalogue conversion has no widest aperture and so takes this branch,
    // which drops the image's own value. A decoded record may hold one, and then the tag stays off
    // the list.
    if (!maxAperture.wrappedValue())
        replaced.add(EXIF::MaxApertureValue);
    visit(replaced);
}

QString MetaLens::description() const
{
    return MakeModelSerial{make, model, serialNumber}.description();
}

bool operator==(const MetaLens& left, const MetaLens& right)
{
    // Two records of the same lens, one with a widest aperture and one without, are unequal
    // although they share a hash.
    return MakeModelSerial{left.make, left.model, left.serialNumber} == MakeModelSerial{right.make, right.model, right.serialNumber}
        && left.maxAperture == right.maxAperture && left.lensInfo == right.lensInfo;
}

bool operator<(const MetaLens& left, const MetaLens& right)
{
    return MakeModelSerial{left.make, left.model, left.serialNumber} < MakeModelSerial{right.make, right.model, right.serialNumber};
}

size_t qHash(const MetaLens& lens, size_t seed)
{
    return MakeModelSerial{lens.make, lens.model, lens.serialNumber}.hash(seed);
}
