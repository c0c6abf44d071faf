/*
 * Turns a catalogue camera into the camera tags of one image, reads such a record back from JSON,
 * and hands its fields to a visitor, followed by the tags to remove. Comparison, hash and
 * description go through a temporary MakeModelSerial that refers to the record's fields, so the
 * unique camera model counts in none of them.
 */
#include "MetaCamera.h"

#include "MakeModelSerial.h"
#include "MetadataKeyedReader.h"
#include "RemovedTags.h"
#include "XMPTagConstants.h"

using namespace Qt::Literals::StringLiterals;

std::optional<MetaCamera> MetaCamera::from(const std::optional<RKCamera>& camera)
{
    if (!camera)
        return std::nullopt;
    MetaCamera record;
    record.make.setWrappedValue(camera->make);
    record.model.setWrappedValue(camera->model);
    record.serialNumber.setWrappedValue(camera->serialNumber);
    record.uniqueCameraModel.setWrappedValue(camera->description());
    return record;
}

MetaCamera MetaCamera::decode(const nlohmann::json& json)
{
    const MetadataKeyedReader reader(json);
    MetaCamera record;
    record.make = Metadata<QString>::decode(reader.at("make"));
    record.model = Metadata<QString>::decode(reader.at("model"));
    record.serialNumber = OptionalMetadata<QString>::decode(reader.at("serialNumber"));
    record.uniqueCameraModel = Metadata<QString>::decode(reader.at("uniqueCameraModel"));
    return record;
}

void MetaCamera::forEachField(const FieldVisitor& visit) const
{
    visit(make);
    visit(model);
    visit(serialNumber);
    visit(uniqueCameraModel);
    // The EXIF serial number joins the removals only when this record has none. With a serial, the
    // visit above already passes that tag with its new value, and listing it here too would ask
    // for the same tag to be both written and removed.
    RemovedTags replaced(XMP::Make, XMP::Model, XMP::SerialNumber, EXIF::CameraSerialNumber);
    if (!serialNumber.wrappedValue())
        replaced.add(EXIF::SerialNumber);
    visit(replaced);
}

QString MetaCamera::description() const
{
    return MakeModelSerial{make, model, serialNumber}.description();
}

bool operator==(const MetaCamera& left, const MetaCamera& right)
{
    return MakeModelSerial{left.make, left.model, left.serialNumber} == MakeModelSerial{right.make, right.model, right.serialNumber};
}

bool operator<(const MetaCamera& left, const MetaCamera& right)
{
    return MakeModelSerial{left.make, left.model, left.serialNumber} < MakeModelSerial{right.make, right.model, right.serialNumber};
}

size_t qHash(const MetaCamera& camera, size_t seed)
{
    return MakeModelSerial{camera.make, camera.model, camera.serialNumber}.hash(seed);
}
