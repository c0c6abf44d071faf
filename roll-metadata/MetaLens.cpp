#include "MetaLens.h"

#include "CanonicalText.h"
#include "MetadataKeyedReader.h"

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
}

QString MetaLens::description() const
{
    return make.wrappedValue() + u' ' + model.wrappedValue();
}

bool operator==(const MetaLens& left, const MetaLens& right)
{
    const auto& a = left.serialNumber.wrappedValue();
    const auto& b = right.serialNumber.wrappedValue();
    return CanonicalText::equal(left.make.wrappedValue(), right.make.wrappedValue())
        && CanonicalText::equal(left.model.wrappedValue(), right.model.wrappedValue())
        && a.has_value() == b.has_value() && (!a || CanonicalText::equal(*a, *b))
        && left.maxAperture == right.maxAperture && left.lensInfo == right.lensInfo;
}

bool operator<(const MetaLens& left, const MetaLens& right)
{
    return CanonicalText::less(left.make.wrappedValue(), right.make.wrappedValue())
        && CanonicalText::less(left.model.wrappedValue(), right.model.wrappedValue());
}

size_t qHash(const MetaLens& lens, size_t seed)
{
    seed = CanonicalText::hash(lens.make.wrappedValue(), seed);
    seed = CanonicalText::hash(lens.model.wrappedValue(), seed);
    const auto& serial = lens.serialNumber.wrappedValue();
    return serial ? CanonicalText::hash(*serial, qHash(1, seed)) : qHash(0, seed);
}
