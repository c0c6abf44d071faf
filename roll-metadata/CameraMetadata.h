#pragma once

#include "EXIFTagConstants.h"
#include "MetaCamera.h"
#include "MetaFilm.h"
#include "MetaLens.h"
#include "Metadata.h"
#include "MetadataComparable.h"
#include "MetadataObject.h"
#include "OptionalMetadata.h"
#include "PhotoMetadata.h"
#include "SourceFile.h"
#include "ZonedDateMetadata.h"

#include <memory>

// Everything written into one scan, each value bound to the exiftool tag
// that receives it. Values keep the catalogue's units (millimetres,
// f-numbers, seconds, EV). The source location is shared by every copy of a
// record: setting it through one copy changes it for all.
//
// A scan made with a digital camera states that camera's facts, often twice
// (EXIF and XMP). Each fact written here takes its companions with it, so
// the scan is left stating it once: the XMP copies of every written tag are
// removed, and so are the sub-seconds of the written date and the 35 mm
// equivalent of the written focal length (the film format's crop is not
// known here). Tags about anything else stay as they are.
struct CameraMetadata : MetadataImage, MetadataComparable {
    std::shared_ptr<SourceFile> source = SourceFile::make(QStringLiteral("/"));
    MetadataObject<MetaCamera> camera;
    MetadataObject<MetaLens> lens;
    MetadataObject<MetaFilm> film;
    // With the offset of the machine's zone at that moment.
    ZonedDateMetadata captureDate{std::nullopt, EXIF::DateTimeOriginal, EXIF::OffsetTimeOriginal};
    OptionalMetadata<double> focalLength{std::nullopt, EXIF::FocalLength};
    OptionalMetadata<double> aperture{std::nullopt, EXIF::ApertureValue};
    // The same f-number again: most photo software reads the aperture there.
    OptionalMetadata<double> fNumber{std::nullopt, EXIF::FNumber};
    OptionalMetadata<double> shutterSpeed{std::nullopt, EXIF::ShutterSpeedValue};
    OptionalMetadata<double> exposureTime{std::nullopt, EXIF::ExposureTime};
    Metadata<double> exposureCompensation{0, EXIF::ExposureCompensation};
    Metadata<QString> metadataEditingSoftware{QStringLiteral("Rollkeep"), EXIF::MetadataEditingSoftware};
    Metadata<FileSource> fileSource{FileSource::filmScanner, EXIF::FileSource};

    CameraMetadata() = default;
    // Every default, for the image at `path`.
    explicit CameraMetadata(const QString& path);
    // The record of a catalogue photo: the roll's file source and exposure
    // compensation, the film only with both stock and process, and a lens
    // of one focal length or one aperture overriding the photo's value.
    explicit CameraMetadata(const PhotoMetadata& photo);

    // Keys are the field names, each required; fails at "camera" at the
    // latest, since nested records cannot be read back.
    static CameraMetadata decode(const nlohmann::json& json);

    void forEachField(const FieldVisitor& visit) const override;
    QString sourceURL() const override { return source->wrappedValue(); }
    void setSourceURL(const QString& path) override { source->setWrappedValue(path); }
    QString id() const { return sourceURL(); }

    // The file name with its extension.
    QString filename() const override;
    QString cameraDescription() const override;
    QString lensDescription() const override;
    QString filmDescription() const override;
    double apertureValue() const { return aperture.wrappedValue().value_or(0); }
    double focalLengthValue() const { return focalLength.wrappedValue().value_or(0); }
    double shutterSpeedValue() const { return shutterSpeed.wrappedValue().value_or(0); }
    // The capture date, or the moment of the call.
    QDateTime dateValue() const;

    // Source, camera, lens, film, the three exposure values and the date;
    // f-number, exposure time, compensation, software and file source (the
    // first two repeat the aperture and shutter speed) take no part.
    friend bool operator==(const CameraMetadata& left, const CameraMetadata& right);
    // Every one of camera make and model, lens make and model, film text and
    // speed strictly less; records lacking a camera, lens or film are
    // unordered. Not a strict weak ordering: never sort or key by it.
    friend bool operator<(const CameraMetadata& left, const CameraMetadata& right);
    friend bool operator>(const CameraMetadata& left, const CameraMetadata& right) { return right < left; }
    friend bool operator<=(const CameraMetadata& left, const CameraMetadata& right) { return !(right < left); }
    friend bool operator>=(const CameraMetadata& left, const CameraMetadata& right) { return !(left < right); }
};

size_t qHash(const CameraMetadata& record, size_t seed = 0);
