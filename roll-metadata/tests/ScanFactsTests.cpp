#include "FilmRollWriterFixture.h"
#include "LocalTimeZone.h"

#include <QColorSpace>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

// Failures show the tags as JSON text.
void PrintTo(const QJsonValue& value, std::ostream* out)
{
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const QJsonObject& object, std::ostream* out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// Runs exiftool on `arguments`; false when it fails.
bool exiftool(const QStringList& arguments)
{
    QProcess process;
    process.start(u"exiftool"_s, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What a digital camera that photographed the film (the copy camera) wrote
// into its file, every fact twice where cameras and their software do, and
// facts about other things: place, author, keywords, colour profile,
// resolution. A DNG also names its sensor and body.
QStringList cameraScanTags(const QString& profile, bool dng)
{
    QStringList tags{
        u"-EXIF:Make=Digico"_s, u"-EXIF:Model=DX-1"_s, u"-XMP-tiff:Make=Digico"_s, u"-XMP-tiff:Model=DX-1"_s,
        u"-EXIF:SerialNumber=CAM999"_s, u"-XMP-aux:SerialNumber=CAM999"_s, u"-XMP-exifEX:SerialNumber=CAM999"_s,
        u"-EXIF:DateTimeOriginal=2025:06:01 08:00:00"_s, u"-EXIF:SubSecTimeOriginal=42"_s,
        u"-EXIF:OffsetTimeOriginal=+01:00"_s, u"-XMP-exif:DateTimeOriginal=2025:06:01 08:00:00.42+01:00"_s,
        u"-EXIF:LensMake=Digico"_s, u"-EXIF:LensModel=Copy Macro 60"_s, u"-EXIF:LensSerialNumber=LENS777"_s,
        u"-EXIF:MaxApertureValue=2.8"_s, u"-XMP-aux:Lens=Copy Macro 60"_s, u"-XMP-aux:LensSerialNumber=LENS777"_s,
        u"-XMP-exifEX:LensModel=Copy Macro 60"_s, u"-EXIF:FocalLength=50"_s, u"-EXIF:FocalLengthIn35mmFormat=90"_s,
        u"-XMP-exif:FocalLengthIn35mmFormat=90"_s, u"-EXIF:FNumber=11"_s, u"-XMP-exif:FNumber=11"_s,
        u"-XMP-exif:ISO=100"_s, u"-XMP-tiff:Software=Digico 1.0"_s,
        // Not the camera's facts: they stay as they are.
        u"-GPS:GPSLatitude=52.5"_s, u"-GPS:GPSLatitudeRef=N"_s, u"-GPS:GPSLongitude=13.4"_s,
        u"-GPS:GPSLongitudeRef=E"_s, u"-EXIF:Artist=A. Person"_s, u"-EXIF:Copyright=(c) A. Person"_s,
        u"-IPTC:Keywords=film"_s, u"-IPTC:Keywords=scan"_s, u"-XMP-dc:Subject=film"_s, u"-EXIF:XResolution=300"_s,
        u"-EXIF:YResolution=300"_s, u"-EXIF:ResolutionUnit=inches"_s, u"-ICC_Profile<="_s + profile};
    if (dng) {
        tags += {u"-EXIF:DNGVersion=1.4.0.0"_s, u"-EXIF:UniqueCameraModel=Digico DX-1"_s,
                 u"-EXIF:CameraSerialNumber=CAM999"_s};
    }
    return tags;
}

// Every tag stored in the file, keyed by family-1 group ("IFD0:Make",
// "XMP-aux:Lens"), as numbers, binary values in base64; the file system's
// and exiftool's own entries and the composite tags left out.
QJsonObject storedTags(const QString& path)
{
    QProcess process;
    process.start(u"exiftool"_s, {u"-config"_s, ExiftoolConfigFile::path(), u"-j"_s, u"-a"_s, u"-G1"_s, u"-n"_s,
                                  u"-b"_s, u"-e"_s, u"--System:all"_s, u"--File:all"_s, u"--ExifTool:all"_s, path});
    EXPECT_TRUE(process.waitForFinished(30000));
    QJsonObject tags = QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
    tags.remove(u"SourceFile"_s);
    return tags;
}

// The entries of `tags` with the tag name `name`, whatever their group.
QJsonObject named(const QJsonObject& tags, const QString& name)
{
    QJsonObject found;
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
        if (it.key().section(u':', 1) == name)
            found.insert(it.key(), it.value());
    }
    return found;
}

QByteArray iccProfile(const QString& path)
{
    QProcess process;
    process.start(u"exiftool"_s, {u"-b"_s, u"-ICC_Profile"_s, path});
    EXPECT_TRUE(process.waitForFinished(30000));
    return process.readAllStandardOutput();
}

// The tag names a roll write states; every other tag of a scan must stay.
const std::set<QString> factNames{
    u"Make"_s, u"Model"_s, u"SerialNumber"_s, u"CameraSerialNumber"_s, u"UniqueCameraModel"_s, u"Lens"_s,
    u"LensID"_s, u"LensMake"_s, u"LensModel"_s, u"LensSerialNumber"_s, u"LensInfo"_s, u"MaxApertureValue"_s,
    u"DateTimeOriginal"_s, u"SubSecTimeOriginal"_s, u"OffsetTimeOriginal"_s, u"FocalLength"_s,
    u"FocalLengthIn35mmFormat"_s, u"FNumber"_s, u"ApertureValue"_s, u"ExposureTime"_s, u"ShutterSpeedValue"_s,
    u"ExposureCompensation"_s, u"ISO"_s, u"PhotographicSensitivity"_s, u"Software"_s, u"LightSource"_s,
    u"WhiteBalance"_s, u"FileSource"_s, u"MetadataEditingSoftware"_s,
    // Where in the file the picture's data lies, which a rewrite moves.
    u"StripOffsets"_s};

} // namespace

// Camera scans as a JPEG, a TIFF and a DNG, written in place and through
// copies: each is left stating the film's camera, lens and date once, and
// nothing else in it changes.
TEST_F(FilmRollWriterTest, ACameraScanIsLeftWithOneCameraOneLensAndOneDate)
{
    const LocalTimeZone zone("Europe/Berlin");
    const QString profile = folder.filePath(u"profile.icc"_s);
    QFile profileFile(profile);
    ASSERT_TRUE(profileFile.open(QIODevice::WriteOnly));
    profileFile.write(QColorSpace(QColorSpace::SRgb).iccProfile());
    profileFile.close();

    struct Scan {
        QString path;
        const char* format;
        bool dng;
    };
    const QList<Scan> scans{{folder.filePath(u"copy.jpg"_s), "JPEG", false},
                            {folder.filePath(u"copy.tif"_s), "TIFF", false},
                            {folder.filePath(u"copy.dng"_s), "TIFF", true}};
    for (const Scan& s : scans)
        addPhoto(s.path);

    for (const bool throughCopies : {false, true}) {
        SCOPED_TRACE(throughCopies ? "through copies" : "in place");
        for (const Scan& s : scans) {
            QImage picture(48, 32, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            picture.setPixel(3, 5, qRgb(200, 10, 10));
            ASSERT_TRUE(picture.save(s.path, s.format));
            QStringList arguments{u"-q"_s, u"-overwrite_original"_s};
            arguments += cameraScanTags(profile, s.dng);
            arguments.append(s.path);
            ASSERT_TRUE(exiftool(arguments)) << qPrintable(s.path);
        }
        advanceDates();
        QHash<QString, QJsonObject> before;
        QHash<QString, QImage> pixels;
        QHash<QString, QByteArray> profiles;
        for (const Scan& s : scans) {
            before.insert(s.path, storedTags(s.path));
            // The scans really state the copy camera twice, and the other facts.
            ASSERT_EQ(named(before[s.path], u"Make"_s).size(), 2) << qPrintable(s.path);
            ASSERT_EQ(before[s.path][u"XMP-aux:Lens"_s].toString(), u"Copy Macro 60"_s);
            ASSERT_TRUE(before[s.path].contains(u"GPS:GPSLatitude"_s));
            ASSERT_TRUE(before[s.path].contains(u"IPTC:Keywords"_s));
            pixels.insert(s.path, QImage(s.path));
            ASSERT_FALSE(pixels[s.path].isNull()) << qPrintable(s.path);
            profiles.insert(s.path, iccProfile(s.path));
            ASSERT_FALSE(profiles[s.path].isEmpty());
        }

        FilmRollWriter writer(rollID);
        awaitFuture(writer.writeMetadata(*queue, false, throughCopies));

        const QList<PhotoMetadata> photos = queue->read([&](Database& db) {
            return PhotoMetadata::filterFilmRoll(db, rollID, u"ORDER BY \"m\".\"url\""_s);
        });
        for (const PhotoMetadata& photo : photos) {
            const QString& path = photo.url;
            SCOPED_TRACE(path.toStdString());
            const QJsonObject after = storedTags(path);
            EXPECT_EQ(named(after, u"Make"_s), (QJsonObject{{u"IFD0:Make"_s, u"Nikon"_s}}));
            EXPECT_EQ(named(after, u"Model"_s), (QJsonObject{{u"IFD0:Model"_s, u"F3"_s}}));
            EXPECT_EQ(named(after, u"SerialNumber"_s), QJsonObject());
            EXPECT_EQ(named(after, u"CameraSerialNumber"_s), QJsonObject());
            EXPECT_EQ(named(after, u"LensMake"_s), (QJsonObject{{u"ExifIFD:LensMake"_s, u"Nikon"_s}}));
            EXPECT_EQ(named(after, u"LensModel"_s), (QJsonObject{{u"ExifIFD:LensModel"_s, u"Zoom-Nikkor"_s}}));
            for (const QString& gone : {u"Lens"_s, u"LensSerialNumber"_s, u"MaxApertureValue"_s,
                                        u"SubSecTimeOriginal"_s, u"FocalLengthIn35mmFormat"_s})
                EXPECT_EQ(named(after, gone), QJsonObject()) << qPrintable(gone);
            const QDateTime inBerlin = photo.captureDate->toTimeZone(QTimeZone("Europe/Berlin"));
            EXPECT_EQ(named(after, u"DateTimeOriginal"_s),
                      (QJsonObject{{u"ExifIFD:DateTimeOriginal"_s, inBerlin.toString(u"yyyy:MM:dd HH:mm:ss"_s)}}));
            EXPECT_EQ(named(after, u"OffsetTimeOriginal"_s), (QJsonObject{{u"ExifIFD:OffsetTimeOriginal"_s, u"+02:00"_s}}));
            EXPECT_EQ(named(after, u"FocalLength"_s), (QJsonObject{{u"ExifIFD:FocalLength"_s, 50}}));
            EXPECT_EQ(named(after, u"FNumber"_s), (QJsonObject{{u"ExifIFD:FNumber"_s, 8}}));
            EXPECT_EQ(named(after, u"ISO"_s), (QJsonObject{{u"ExifIFD:ISO"_s, 400}}));
            // A DNG keeps the name of its sensor; the others get the camera's.
            EXPECT_EQ(named(after, u"UniqueCameraModel"_s),
                      (QJsonObject{{u"IFD0:UniqueCameraModel"_s, path.endsWith(u".dng"_s) ? u"Digico DX-1"_s
                                                                                           : u"Nikon F3"_s}}));

            const QJsonObject& old = before[path];
            for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
                if (factNames.count(it.key().section(u':', 1)) == 0)
                    EXPECT_EQ(after.value(it.key()), it.value()) << qPrintable(it.key());
            }
            EXPECT_EQ(iccProfile(path), profiles[path]);
            EXPECT_EQ(QImage(path), pixels[path]);
        }
        EXPECT_EQ(photos.size(), scans.size());
        EXPECT_EQ(leftovers(), QStringList());
    }
}
