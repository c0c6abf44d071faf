/*
 * Turns a catalogue photo or a JSON object into the record of values for one scan, and hands that
 * record to a visitor field by field. Building from a photo settles the lens's fixed values first,
 * so the paired tags carry the same number. The visitor walk then gives out each value, followed
 * where needed by the tags of the image it makes obsolete. Descriptions, comparison and hashing
 * read the same fields, and equality and hash have to stay in step when a field is added.
 */
#include "CameraMetadata.h"

#include "CanonicalText.h"
#include "MetadataKeyedReader.h"
#include "RemovedTags.h"
#include "XMPTagConstants.h"

#include <QFileInfo>

CameraMetadata::CameraMetadata(const QString& path)
    : source(SourceFile::make(path))
{
}

CameraMetadata::CameraMetadata(const PhotoMetadata& photo)
    : source(SourceFile::make(photo.url))
{
    fileSource.setWrappedValue(photo.filmRoll.fileSource);
    camera.setWrappedValue(MetaCamera::from(photo.camera));
    lens.setWrappedValue(MetaLens::from(photo.lens));
    film.setWrappedValue(MetaFilm::from(photo.filmStock, photo.filmProcess));
    shutterSpeed.setWrappedValue(photo.shutterSpeed);
    // One catalogue value fills two fields, since the image has a separate tag for each. A photo
    // at 0.008 s gives 0.008 in both, and a change to one later does not reach the other.
    exposureTime.setWrappedValue(photo.shutterSpeed);
    aperture.setWrappedValue(photo.aperture);
    focalLength.setWrappedValue(photo.focalLength);
    captureDate.setWrappedValue(photo.captureDate);
    exposureCompensation.setWrappedValue(photo.filmRoll.exposureCompensation);
    // A lens of one focal length or one aperture knows better than the photo.
    if (const auto& metaLens = lens.wrappedValue()) {
        const LensSpecification& info = metaLens->lensInfo.wrappedValue();
        // A zoom keeps the photo's value, because the lens cannot tell which length was used. With
        // a fixed 50 mm lens, a photo entered as 48 mm is recorded as 50.
        if (info.focalLength.isFixed())
            focalLength.setWrappedValue(info.focalLength.minValue());
        if (info.aperture.isFixed())
            aperture.setWrappedValue(info.aperture.minValue());
    }
    // Copied from the field and not from the photo, and only after the lens has had its say. For a
    // photo at 2.8 on a lens fixed at 8, both fields hold 8; copied earlier, this one would still
    // hold 2.8.
    fNumber.setWrappedValue(aperture.wrappedValue());
}

CameraMetadata CameraMetadata::decode(const nlohmann::json& json)
{
    const MetadataKeyedReader reader(json);
    CameraMetadata record;
    record.source = SourceFile::decode(reader.at("sourceURL"));
    record.camera = MetadataObject<MetaCamera>::decode(reader.at("camera"));
    // Not reached while nested records cannot be decoded; kept so that the
    // record reads every field once they can.
    record.lens = MetadataObject<MetaLens>::decode(reader.at("lens"));
    record.film = MetadataObject<MetaFilm>::decode(reader.at("film"));
    // Only the value is taken over, so the field keeps its own type and the two tags, date and
    // offset, it was declared with. The plain numeric fields below are replaced whole.
    record.captureDate.setWrappedValue(OptionalMetadata<QDateTime>::decode(reader.at("captureDate")).wrappedValue());
    record.focalLength = OptionalMetadata<double>::decode(reader.at("focalLength"));
    record.aperture = OptionalMetadata<double>::decode(reader.at("aperture"));
    record.fNumber = OptionalMetadata<double>::decode(reader.at("fNumber"));
    record.shutterSpeed = OptionalMetadata<double>::decode(reader.at("shutterSpeed"));
    record.exposureTime = OptionalMetadata<double>::decode(reader.at("exposureTime"));
    record.exposureCompensation = Metadata<double>::decode(reader.at("exposureCompensation"));
    record.metadataEditingSoftware = Metadata<QString>::decode(reader.at("metadataEditingSoftware"));
    record.fileSource = Metadata<FileSource>::decode(reader.at("fileSource"));
    return record;
}

namespace {

// The field, and when it holds a value, the tags of the image that value
// replaces.
template <typename Field>
void visitReplacing(const MetadataEncodable::FieldVisitor& visit, const Field& field, const RemovedTags& replaced)
{
    visit(field);
    // Without a value there is nothing to replace, so the removal is skipped: a photo with no
    // focal length does not cost the scan the XMP one it already has.
    if (field.wrappedValue())
        visit(replaced);
}

} // namespace

void CameraMetadata::forEachField(const FieldVisitor& visit) const
{
    visit(*source);
    visit(camera);
    visit(lens);
    visit(film);
    visitReplacing(visit, captureDate, RemovedTags(EXIF::SubSecTimeOriginal, XMP::DateTimeOriginal));
    visitReplacing(visit, focalLength,
                   RemovedTags(EXIF::FocalLengthIn35mmFormat, XMP::FocalLength, XMP::FocalLengthIn35mmFormat));
    visitReplacing(visit, aperture, RemovedTags(XMP::ApertureValue));
    visitReplacing(visit, fNumber, RemovedTags(XMP::FNumber));
    visitReplacing(visit, shutterSpeed, RemovedTags(XMP::ShutterSpeedValue));
    visitReplacing(visit, exposureTime, RemovedTags(XMP::ExposureTime));
    visit(exposureCompensation);
    // Removed without a check, unlike the optional fields above: this field holds a value in every
    // record, 0 by default. The file source below is handled the same way for the same reason.
    visit(RemovedTags(XMP::ExposureCompensation));
    visit(metadataEditingSoftware);
    visit(fileSource);
    visit(RemovedTags(XMP::FileSource));
}

QString CameraMetadata::filename() const
{
    return QFileInfo(source->path()).fileName();
}

QString CameraMetadata::cameraDescription() const
{
    const auto& value = camera.wrappedValue();
    // A record without a camera gives a null string, not placeholder text; lens and film do
    // likewise.
    return value ? value->description() : QString();
}

QString CameraMetadata::lensDescription() const
{
    const auto& value = lens.wrappedValue();
    return value ? value->description() : QString();
}

QString CameraMetadata::filmDescription() const
{
    const auto& value = film.wrappedValue();
    return value ? value->description() : QString();
}

QDateTime CameraMetadata::dateValue() const
{
    // The fallback is in UTC and is not stored, so two calls on an undated record can return
    // different moments.
    return captureDate.wrappedValue().value_or(QDateTime::currentDateTimeUtc());
}

bool operator==(const CameraMetadata& left, const CameraMetadata& right)
{
    // The sources are compared by content, not by pointer, so two records built separately for the
    // same file can be equal.
    return *left.source == *right.source && left.camera == right.camera && left.lens == right.lens
        && left.film == right.film && left.shutterSpeed == right.shutterSpeed && left.aperture == right.aperture
        && left.focalLength == right.focalLength && left.captureDate == right.captureDate;
}

bool operator<(const CameraMetadata& left, const CameraMetadata& right)
{
    const auto& lc = left.camera.wrappedValue();
    const auto& rc = right.camera.wrappedValue();
    const auto& ll = left.lens.wrappedValue();
    const auto& rl = right.lens.wrappedValue();
    const auto& lf = left.film.wrappedValue();
    const auto& rf = right.film.wrappedValue();
    if (!lc || !rc || !ll || !rl || !lf || !rf)
        return false;
    // Two records with the same camera are not less either way, whatever their lenses and films,
    // so both <= and >= hold for them even when == does not.
    return *lc < *rc && *ll < *rl && *lf < *rf;
}

size_t qHash(const CameraMetadata& record, size_t seed)
{
    // Feeds in just the fields that equality compares, so equal records hash alike. A field added
    // here but not to equality would break lookups in a QSet or QHash.
    seed = qHash(*record.source, seed);
    seed = qHash(record.camera, seed);
    seed = qHash(record.lens, seed);
    seed = qHash(record.film, seed);
    seed = qHash(record.captureDate, seed);
    seed = qHash(record.focalLength, seed);
    seed = qHash(record.aperture, seed);
    return qHash(record.shutterSpeed, seed);
}
