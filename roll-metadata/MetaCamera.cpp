#include "MetaCamera.h"

#include "CanonicalText.h"
#include "MetadataKeyedReader.h"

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
}

QString MetaCamera::description() const
{
    return make.wrappedValue() + u' ' + model.wrappedValue();
}

bool operator==(const MetaCamera& left, const MetaCamera& right)
{
    const auto& a = left.serialNumber.wrappedValue();
    const auto& b = right.serialNumber.wrappedValue();
    return CanonicalText::equal(left.make.wrappedValue(), right.make.wrappedValue())
        && CanonicalText::equal(left.model.wrappedValue(), right.model.wrappedValue())
        && a.has_value() == b.has_value() && (!a || CanonicalText::equal(*a, *b));
}

bool operator<(const MetaCamera& left, const MetaCamera& right)
{
    return CanonicalText::less(left.make.wrappedValue(), right.make.wrappedValue())
        && CanonicalText::less(left.model.wrappedValue(), right.model.wrappedValue());
}

size_t qHash(const MetaCamera& camera, size_t seed)
{
    seed = CanonicalText::hash(camera.make.wrappedValue(), seed);
    seed = CanonicalText::hash(camera.model.wrappedValue(), seed);
    const auto& serial = camera.serialNumber.wrappedValue();
    return serial ? CanonicalText::hash(*serial, qHash(1, seed)) : qHash(0, seed);
}
