/*
 * Checks which EXIF and XMP keys a roll photo's camera record sends to exiftool, which it asks to
 * remove, and with what values. The helpers build a bare photo and give it a camera, lens or film;
 * the record made from it is encoded to JSON and parsed back, so the assertions see the encoded
 * form and not the fields. Later tests take the film and lens records by themselves, then
 * equality, hashing, ordering, the shared source path and the refusal to decode.
 */
#include "CameraMetadata.h"
#include "LogCapture.h"
#include "MetadataExchangeDocument.h"
#include "RemovedTags.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The serial number stays unset, so a plain camera leads to the removal of EXIF:SerialNumber. The
// custom name is set although no expected value contains it: the unique model is built from make
// and model.
RKCamera camera(const QString& make = u"Nikon"_s, const QString& model = u"F3"_s)
{
    RKCamera value;
    value.make = make;
    value.model = model;
    value.customName = u"My old friend"_s;
    return value;
}

// Without a maximum focal length the lens counts as a prime, and its own focal length and widest
// aperture go into the record. The minimum aperture is left unset too, which shows as a 0 in the
// lens info.
RKLens prime(double focal = 50, double widest = 1.4)
{
    RKLens lens;
    lens.make = u"Nikon"_s;
    lens.model = u"Nikkor"_s;
    lens.minFocalLength = focal;
    lens.maxAperture = widest;
    return lens;
}

// The maximum focal length is what turns the prime into a zoom. A zoom cannot tell which focal
// length or aperture was used, so those come from the photo or are not written.
RKLens zoom()
{
    RKLens lens = prime(24, 2.8);
    lens.maxFocalLength = 70;
    lens.minAperture = 22;
    return lens;
}

RKFilmStock stock(qint64 speed = 400, RKFilmStock::ColorBalance balance = RKFilmStock::ColorBalance::daylight)
{
    RKFilmStock value;
    value.manufacturer = u"Kodak"_s;
    value.name = u"Portra"_s;
    value.speed = speed;
    value.colorBalance = balance;
    return value;
}

// No camera, lens, film or exposure value is set, so each test adds just what it is about.
PhotoMetadata photo()
{
    FilmRoll roll;
    roll.id = 1;
    return PhotoMetadata::make(1, u"/scans/frame_01.tif"_s, roll);
}

// The encoder takes a list of records and gives a JSON array, hence the first element. The record
// has to outlive the call, since it is passed by pointer.
nlohmann::json object(const CameraMetadata& record)
{
    return nlohmann::json::parse(MetadataExchangeDocument::encode({&record}).toStdString()).at(0);
}

// The keys the record writes a value under, or (`removed`) those it removes
// from the image, sorted.
std::vector<std::string> keys(const nlohmann::json& json, bool removed = false)
{
    std::vector<std::string> result;
    for (const auto& [key, value] : json.items()) {
        // The two flags are compared so that one loop serves both questions: a key is kept when
        // "holds the removal value" agrees with what was asked for. Each key therefore lands in
        // exactly one of the two lists.
        if ((value == RemovedTags::removalValue) == removed)
            result.push_back(key);
    }
    return result;
}

} // namespace

TEST(CameraMetadataTest, KeySets)
{
    using Keys = std::vector<std::string>;
    // Expected even for a photo with nothing set, so each case below starts from this list.
    const Keys always{"EXIF:ExposureCompensation", "EXIF:FileSource", "EXIF:MetadataEditingSoftware", "SourceFile"};
    const Keys alwaysRemoved{"XMP:ExposureCompensation", "XMP:FileSource"};
    const Keys cameraKeys{"EXIF:Make", "EXIF:Model", "EXIF:UniqueCameraModel"};
    // EXIF:SerialNumber is not in this list because it is written when the camera has a serial and
    // removed when it has none. The lens serial is handled the same way.
    const Keys cameraRemoved{"EXIF:CameraSerialNumber", "XMP:Make", "XMP:Model", "XMP:SerialNumber"};
    const Keys lensKeys{"EXIF:LensInfo", "EXIF:LensMake", "EXIF:LensModel"};
    const Keys lensRemoved{"XMP:Lens", "XMP:LensID", "XMP:LensInfo", "XMP:LensMake", "XMP:LensModel",
                           "XMP:LensSerialNumber", "XMP:MaxApertureValue", "EXIF:MaxApertureValue"};
    const Keys primeKeys{"EXIF:FocalLength", "EXIF:ApertureValue", "EXIF:FNumber"};
    const Keys primeRemoved{"EXIF:FocalLengthIn35mmFormat", "XMP:FocalLength", "XMP:FocalLengthIn35mmFormat",
                            "XMP:ApertureValue", "XMP:FNumber"};
    const Keys filmKeys{"EXIF:ISO", "EXIF:LightSource", "EXIF:Software", "EXIF:WhiteBalance"};
    const Keys filmRemoved{"XMP:ISO", "XMP:LightSource", "XMP:PhotographicSensitivity", "XMP:Software",
                           "XMP:WhiteBalance"};
    auto joined = [&](std::initializer_list<Keys> parts) {
        Keys all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        // JSON objects iterate in key order, while the lists above are grouped by subject, so the
        // joined list must be sorted before the two can be compared.
        std::sort(all.begin(), all.end());
        return all;
    };

    // A film stock without a process, or a process without a stock, adds no film key, neither
    // written nor removed. Tags of an absent part are left alone in the image.
    const struct {
        const char* name;
        PhotoMetadata photo;
        Keys written;
        Keys removed;
    } cases[] = {
        {"nothing", photo(), joined({always}), joined({alwaysRemoved})},
        {"camera only", [] { auto p = photo(); p.camera = camera(); return p; }(), joined({always, cameraKeys}),
         joined({alwaysRemoved, cameraRemoved, {"EXIF:SerialNumber"}})},
        {"camera with serial", [] { auto p = photo(); p.camera = camera(); p.camera->serialNumber = u"123"_s; return p; }(),
         joined({always, cameraKeys, {"EXIF:SerialNumber"}}), joined({alwaysRemoved, cameraRemoved})},
        {"prime lens", [] { auto p = photo(); p.lens = prime(); return p; }(), joined({always, lensKeys, primeKeys}),
         joined({alwaysRemoved, lensRemoved, primeRemoved, {"EXIF:LensSerialNumber"}})},
        {"lens with serial", [] { auto p = photo(); p.lens = zoom(); p.lens->serialNumber = u"9"_s; return p; }(),
         joined({always, lensKeys, {"EXIF:LensSerialNumber"}}), joined({alwaysRemoved, lensRemoved})},
        {"zoom lens, no photo values", [] { auto p = photo(); p.lens = zoom(); return p; }(), joined({always, lensKeys}),
         joined({alwaysRemoved, lensRemoved, {"EXIF:LensSerialNumber"}})},
        {"film stock without process", [] { auto p = photo(); p.camera = camera(); p.filmStock = stock(); return p; }(),
         joined({always, cameraKeys}), joined({alwaysRemoved, cameraRemoved, {"EXIF:SerialNumber"}})},
        {"process without film stock", [] { auto p = photo(); p.filmProcess = FilmProcess::c41(); return p; }(),
         joined({always}), joined({alwaysRemoved})},
        {"film stock and process", [] { auto p = photo(); p.filmStock = stock(); p.filmProcess = FilmProcess::c41(); return p; }(),
         joined({always, filmKeys}), joined({alwaysRemoved, filmRemoved})},
        {"shutter speed", [] { auto p = photo(); p.shutterSpeed = 0.008; return p; }(),
         joined({always, {"EXIF:ExposureTime", "EXIF:ShutterSpeedValue"}}),
         joined({alwaysRemoved, {"XMP:ExposureTime", "XMP:ShutterSpeedValue"}})},
        {"aperture", [] { auto p = photo(); p.aperture = 5.6; return p; }(),
         joined({always, {"EXIF:ApertureValue", "EXIF:FNumber"}}),
         joined({alwaysRemoved, {"XMP:ApertureValue", "XMP:FNumber"}})},
        {"capture date", [] { auto p = photo(); p.captureDate = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC); return p; }(),
         joined({always, {"EXIF:DateTimeOriginal", "EXIF:OffsetTimeOriginal"}}),
         joined({alwaysRemoved, {"EXIF:SubSecTimeOriginal", "XMP:DateTimeOriginal"}})},
    };
    for (const auto& c : cases) {
        const nlohmann::json json = object(CameraMetadata(c.photo));
        EXPECT_EQ(keys(json), c.written) << c.name;
        // Checking the removals as well catches a key that moves from one list to the other, or
        // one that is removed without cause.
        EXPECT_EQ(keys(json, true), c.removed) << c.name;
    }
}

TEST(CameraMetadataTest, ValuesFromTheCatalogue)
{
    auto p = photo();
    p.filmRoll.exposureCompensation = -0.7;
    p.filmRoll.fileSource = FileSource::reflectionPrintScanner;
    p.camera = camera(u"A"_s, u"B"_s);
    p.shutterSpeed = 0.008;
    // Set to differ from the prime lens below, 35 against 50 and f/4 against f/8, so the result
    // shows which source was used.
    p.focalLength = 35;
    p.aperture = 4;
    p.lens = prime(50, 8);
    p.filmStock = stock(400, RKFilmStock::ColorBalance::tungsten);
    p.filmProcess = FilmProcess::k14();
    const auto json = object(CameraMetadata(p));
    EXPECT_EQ(json.at("EXIF:ExposureCompensation"), -0.7);
    EXPECT_EQ(json.at("EXIF:FileSource"), 2);
    EXPECT_EQ(json.at("EXIF:Make"), "A");
    EXPECT_EQ(json.at("EXIF:UniqueCameraModel"), "A B");
    EXPECT_EQ(json.at("EXIF:ShutterSpeedValue"), 0.008);
    EXPECT_EQ(json.at("EXIF:ExposureTime"), 0.008);
    // The prime lens decides focal length and aperture.
    EXPECT_EQ(json.at("EXIF:FocalLength"), 50);
    EXPECT_EQ(json.at("EXIF:ApertureValue"), 8);
    EXPECT_EQ(json.at("EXIF:FNumber"), 8);
    // The order is shortest focal length, longest focal length, widest aperture, smallest
    // aperture, with 0 for a value the lens lacks. The prime gives 50 and 8 with a 0 after each.
    EXPECT_EQ(json.at("EXIF:LensInfo"), "50 0 8 0");
    EXPECT_EQ(json.at("EXIF:Software"), "Kodak Portra (K-14)");
    EXPECT_EQ(json.at("EXIF:ISO"), 400);
    EXPECT_EQ(json.at("EXIF:LightSource"), 3);
    EXPECT_EQ(json.at("EXIF:WhiteBalance"), 1);
    EXPECT_EQ(json.at("EXIF:MetadataEditingSoftware"), "Rollkeep");

    // Only the lens changes: with a zoom, the photo's own 35 and f/4 are now written.
    p.lens = zoom();
    const auto zoomed = object(CameraMetadata(p));
    EXPECT_EQ(zoomed.at("EXIF:FocalLength"), 35);
    EXPECT_EQ(zoomed.at("EXIF:ApertureValue"), 4);
    EXPECT_EQ(zoomed.at("EXIF:FNumber"), 4);
    EXPECT_EQ(zoomed.at("EXIF:LensInfo"), "24 70 2.8 22");
}

TEST(CameraMetadataTest, FilmRecords)
{
    // In EXIF, light source 1 is daylight, 3 is tungsten and 255 is other. Black and white film is
    // written as daylight.
    const struct {
        RKFilmStock::ColorBalance balance;
        int light;
    } balances[] = {{RKFilmStock::ColorBalance::blackWhite, 1}, {RKFilmStock::ColorBalance::daylight, 1},
                    {RKFilmStock::ColorBalance::tungsten, 3}, {RKFilmStock::ColorBalance::infrared, 255}};
    for (const auto& b : balances) {
        const auto film = MetaFilm::from(stock(400, b.balance), FilmProcess::c41());
        ASSERT_TRUE(film);
        EXPECT_EQ(ExifValues::rawValue(film->lightSource.wrappedValue()), b.light);
    }
    // Out of EXIF's range the speed is clamped and the film stock named.
    const struct {
        // The speed is a signed 64-bit number in the catalogue but an unsigned 16-bit one in the
        // record. Both ends, 0 and 65535, fit and must not warn; 100000 becomes 65535 and -5
        // becomes 0, each with a warning.
        qint64 speed;
        quint16 iso;
        const char* warning;
    } speeds[] = {{0, 0, nullptr},
                  {65535, 65535, nullptr},
                  {100000, 65535, "Film stock Kodak Portra has the speed 100000, which EXIF cannot hold; writing ISO 65535"},
                  {-5, 0, "Film stock Kodak Portra has the speed -5, which EXIF cannot hold; writing ISO 0"}};
    for (const auto& s : speeds) {
        // A new capture for each speed keeps one speed's warning out of the next one's list.
        const LogCapture log;
        EXPECT_EQ(MetaFilm::from(stock(s.speed), FilmProcess::c41())->speed.wrappedValue(), s.iso);
        const QStringList expected = s.warning ? QStringList{QStringLiteral(ROLLKEEP_BUNDLE_ID ".MetaFilm: ")
                                                             + QString::fromUtf8(s.warning)}
                                               : QStringList();
        EXPECT_EQ(log.captured(QtWarningMsg), expected) << s.speed;
    }

    auto a = *MetaFilm::from(stock(), FilmProcess::c41());
    auto b = a;
    // White balance takes no part in the equality of film records.
    b.whiteBalance.setWrappedValue(WhiteBalance::auto_);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.description(), u"Kodak Portra (C-41) 400"_s);
}

TEST(CameraMetadataTest, EqualityHashingAndTheNonStrictOrder)
{
    auto p = photo();
    p.camera = camera();
    p.lens = prime();
    p.filmStock = stock();
    p.filmProcess = FilmProcess::c41();
    const CameraMetadata a(p);
    CameraMetadata b(p);
    // A separate source for the same path and four changed fields leave the records equal. The
    // hash must then agree too, or equal records would be lost in a hash container.
    b.source = SourceFile::make(a.sourceURL());
    b.exposureTime.setWrappedValue(1);
    b.exposureCompensation.setWrappedValue(2);
    b.metadataEditingSoftware.setWrappedValue(u"Other"_s);
    b.fileSource.setWrappedValue(FileSource::digitalCamera);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));

    // Same camera make: unordered both ways.
    auto q = p;
    q.camera = camera(u"Nikon"_s, u"FM2"_s);
    q.lens->make = u"Zeiss"_s;
    q.lens->model = u"Planar"_s;
    const CameraMetadata c(q);
    EXPECT_FALSE(a < c);
    EXPECT_FALSE(a > c);
    // With neither record less than the other, both <= and >= hold although the records differ.
    // This is not a strict weak ordering, so it must not be handed to std::sort.
    EXPECT_TRUE(a <= c);
    EXPECT_TRUE(a >= c);
    // All six components less: ordered.
    auto r = q;
    r.camera = camera(u"Pentax"_s, u"LX"_s);
    r.filmStock = stock(800);
    r.filmStock->name = u"Superia"_s;
    r.filmStock->manufacturer = u"Kodak"_s;
    auto s = p;
    s.filmStock = stock(400);
    s.filmStock->name = u"Ektar"_s;
    // Nikon and F3 come before Pentax and LX, Nikon and Nikkor before Zeiss and Planar, Ektar
    // before Superia, and 400 is below 800.
    EXPECT_TRUE(CameraMetadata(s) < CameraMetadata(r));
    // A record without a film is unordered against every record.
    auto noFilm = r;
    // Clearing the process is enough to lose the film, even though the stock is still set.
    noFilm.filmProcess.reset();
    EXPECT_FALSE(CameraMetadata(s) < CameraMetadata(noFilm));
    EXPECT_FALSE(CameraMetadata(noFilm) < CameraMetadata(s));

    auto serial = p;
    serial.lens->serialNumber = u"9"_s;
    auto otherInfo = serial;
    otherInfo.lens->maxFocalLength = 85;
    const auto l1 = MetaLens::from(serial.lens);
    const auto l2 = MetaLens::from(otherInfo.lens);
    // The longest focal length counts for equality but not for the hash. That is allowed: unequal
    // lenses may share a hash, equal ones may not differ in it.
    EXPECT_FALSE(*l1 == *l2);
    EXPECT_EQ(qHash(*l1), qHash(*l2));
}

TEST(CameraMetadataTest, SourceAndDerivedValues)
{
    const CameraMetadata record(photo());
    EXPECT_EQ(record.filename(), u"frame_01.tif"_s);
    CameraMetadata copy = record;
    // Copies share their source, so setting the path through the copy changes the original as
    // well.
    copy.setSourceURL(u"/scans/frame_01.xmp"_s);
    EXPECT_EQ(record.sourceURL(), u"/scans/frame_01.xmp"_s);

    // Without a capture date the record answers with the current time, so the value is bracketed
    // between two clock readings.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = record.dateValue();
    EXPECT_LE(before, now);
    EXPECT_LE(now, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(record.apertureValue(), 0);
    EXPECT_EQ(record.cameraDescription(), QString());

    const auto json = object(CameraMetadata(u"/x/y.jpg"_s));
    // The whole object is compared, so any extra key fails the test. A record made from a path
    // alone has compensation 0 and file source 1, and "-" marks a removal.
    EXPECT_EQ(json, (nlohmann::json{{"SourceFile", "/x/y.jpg"}, {"EXIF:ExposureCompensation", 0},
                                    {"EXIF:MetadataEditingSoftware", "Rollkeep"}, {"EXIF:FileSource", 1},
                                    {"XMP:ExposureCompensation", "-"}, {"XMP:FileSource", "-"}}));

    EXPECT_THROW(CameraMetadata::decode(nlohmann::json::object()), MetadataDecodingError);
    try {
        // Decoding is refused for an object with content as well as for an empty one. FAIL is
        // reached only when nothing is thrown.
        CameraMetadata::decode(nlohmann::json{{"sourceURL", "/a.jpg"}, {"camera", nullptr}});
        FAIL();
    } catch (const MetadataDecodingError& error) {
        EXPECT_EQ(error.description(), u"Decoding is not yet supported :("_s);
    }
}

TEST(CameraMetadataTest, ComparedByTheCatalogueComparatorThroughItsFileName)
{
    const CameraMetadata frame2(u"/scans/frame 2.jpg"_s);
    const CameraMetadata frame10(u"/scans/frame 10.jpg"_s);
    // Numbers in the name are compared by value: 2 comes before 10, where a plain character
    // comparison would put "10" first.
    const MetaComparator byName([](const MetadataComparable& item) { return item.filename(); },
                                Qt::AscendingOrder);
    EXPECT_LT(byName.compare(frame2, frame10), 0);
    EXPECT_GT(byName.compare(frame10, frame2), 0);
    EXPECT_EQ(byName.compare(frame2, frame2), 0);
}
