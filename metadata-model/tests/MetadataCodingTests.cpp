/*
 * Checks the way from a record's fields to the exchange document, and the helper types met on that
 * way. A record hands its fields to a visitor in forEachField, the fields write their keys into an
 * encoder, and the document holds one object per record in a JSON array. Most document cases parse
 * the produced bytes again and compare JSON values; ValueForms searches the bytes themselves,
 * because number format, escaping and line breaks are lost in parsing. The later cases take the
 * wrappers, the zone handling and the removal of tags on their own, without a full record where
 * none is needed.
 */
#include "EXIFTagConstants.h"
#include "ExifDateFormat.h"
#include "LocalTimeZone.h"
#include "Metadata.h"
#include "MetadataExchangeDocument.h"
#include "MetadataObject.h"
#include "OptionalMetadata.h"
#include "RemovedTags.h"
#include "SomeCodingKey.h"
#include "SourceFile.h"
#include "XMPTagConstants.h"
#include "ZonedDateMetadata.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The deepest level: Record holds Inner and Inner holds this, so its key has to come up through
// two wrappers to reach the record's object.
struct Innermost : MetadataEncodable {
    Metadata<QString> software{u"Innermost"_s, EXIF::Software};
    void forEachField(const FieldVisitor& visit) const override { visit(software); }
};

// By default `serial` is absent and `deeper` is present, so one default Inner covers both a key
// that is left out and a nested record that is written.
struct Inner : MetadataEncodable {
    Metadata<QString> make{u"Maker"_s, EXIF::Make};
    OptionalMetadata<QString> serial{std::nullopt, EXIF::SerialNumber};
    MetadataObject<Innermost> deeper{Innermost()};
    void forEachField(const FieldVisitor& visit) const override
    {
        visit(make);
        visit(serial);
        visit(deeper);
    }
};

// The main fixture. The inner record and the optional fields start absent, so each test fills in
// just what it is about. `source` is a shared pointer, which is why copies of a Record move
// together.
struct Record : MetadataImage {
    std::shared_ptr<SourceFile> source = SourceFile::make(u"/"_s);
    MetadataObject<Inner> inner;
    OptionalMetadata<double> focalLength{std::nullopt, EXIF::FocalLength};
    Metadata<double> compensation{0, EXIF::ExposureCompensation};
    OptionalMetadata<QDateTime> date{std::nullopt, EXIF::DateTimeOriginal};
    Metadata<FileSource> fileSource{FileSource::filmScanner, EXIF::FileSource};
    OptionalMetadata<LensSpecification> lens{std::nullopt, EXIF::LensInfo};
    // Not handed to the visitor: a member reaches the document only through forEachField, and a
    // test checks that this name stays out.
    int notAField = 7;

    void forEachField(const FieldVisitor& visit) const override
    {
        // The visitor takes the field, not the pointer to it, so `source` must not be null when a
        // record is encoded.
        visit(*source);
        visit(inner);
        visit(focalLength);
        visit(compensation);
        visit(date);
        visit(fileSource);
        visit(lens);
    }
    QString sourceURL() const override { return source->wrappedValue(); }
    void setSourceURL(const QString& path) override { source->setWrappedValue(path); }
};

// A record with nothing to visit. It also serves as a base where a test needs to supply only
// forEachField.
struct Empty : MetadataImage {
    void forEachField(const FieldVisitor&) const override {}
    QString sourceURL() const override { return {}; }
    void setSourceURL(const QString&) override {}
};

nlohmann::json document(const QList<const MetadataImage*>& records)
{
    return nlohmann::json::parse(MetadataExchangeDocument::encode(records).toStdString());
}

// Encodes the record as a list of one and takes that entry; at() throws if the array is empty.
nlohmann::json object(const MetadataImage& record)
{
    return document({&record}).at(0);
}

// nlohmann::json keeps object members sorted by key, so expected lists must be in ascending order,
// whatever the order of the visits.
std::vector<std::string> keys(const nlohmann::json& object)
{
    std::vector<std::string> result;
    for (const auto& [key, value] : object.items())
        result.push_back(key);
    return result;
}

} // namespace

TEST(SomeCodingKeyTest, ReadsTheIntegerOnlyWhenTheWholeTextIsOne)
{
    // One leading sign is accepted; a space, a second sign or a sign alone is not. The limits are
    // those of qint64: 9223372036854775807 is read, and one more gives no integer instead of
    // wrapping round.
    const struct {
        QString text;
        std::optional<qint64> integer;
    } cases[] = {
        {u"EXIF:Make"_s, std::nullopt}, {u"42"_s, 42}, {u"+42"_s, 42}, {u"-7"_s, -7},
        {u""_s, std::nullopt}, {u"-"_s, std::nullopt}, {u"+"_s, std::nullopt}, {u"4a"_s, std::nullopt},
        {u" 4"_s, std::nullopt}, {u"+-4"_s, std::nullopt}, {u"9223372036854775807"_s, std::numeric_limits<qint64>::max()},
        {u"9223372036854775808"_s, std::nullopt}, {u"-9223372036854775808"_s, std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SomeCodingKey(c.text).intValue(), c.integer) << c.text.toStdString();

    const SomeCodingKey fromInteger(qint64(-3));
    EXPECT_EQ(fromInteger.stringValue(), u"-3"_s);
    EXPECT_EQ(fromInteger.intValue(), -3);
    // Equal keys must hash alike, so a key made from the number 42 finds an entry stored under the
    // text "42".
    EXPECT_EQ(SomeCodingKey(u"42"_s), SomeCodingKey(qint64(42)));
    EXPECT_EQ(qHash(SomeCodingKey(u"42"_s)), qHash(SomeCodingKey(qint64(42))));
    EXPECT_EQ(SomeCodingKey(u"42"_s).description(), u"SomeCodingKey(\"42\", int: 42)"_s);
    EXPECT_EQ(SomeCodingKey(u"EXIF:Make"_s).description(), u"SomeCodingKey(\"EXIF:Make\")"_s);
}

TEST(ExchangeDocumentTest, DefaultRecordWritesOnlyItsAlwaysPresentKeys)
{
    // The plain Metadata fields always hold a value, so compensation and file source are written
    // beside the location although nothing was set.
    const Record record;
    const auto json = object(record);
    EXPECT_EQ(keys(json), (std::vector<std::string>{"EXIF:ExposureCompensation", "EXIF:FileSource", "SourceFile"}));
    EXPECT_EQ(json.at("EXIF:FileSource"), 1);
    // The field is a double, yet a whole value such as 0 is written as a JSON integer, without
    // ".0".
    EXPECT_TRUE(json.at("EXIF:ExposureCompensation").is_number_integer());
    EXPECT_EQ(json.at("SourceFile"), "/");
}

TEST(ExchangeDocumentTest, EmptyListAndFieldlessRecord)
{
    EXPECT_EQ(document({}), nlohmann::json::array());
    // A record without fields still takes its place in the array, as an empty object.
    const Empty empty;
    EXPECT_EQ(object(empty), nlohmann::json::object());
}

TEST(ExchangeDocumentTest, NestedRecordsFlattenIntoOneObjectAndAbsentOnesWriteNothing)
{
    Record record;
    // A default Inner already holds an Innermost, so this one assignment brings in both levels,
    // and their keys land directly in the record's object.
    record.inner.setWrappedValue(Inner());
    const auto json = object(record);
    EXPECT_EQ(json.at("EXIF:Make"), "Maker");
    EXPECT_EQ(json.at("EXIF:Software"), "Innermost");
    EXPECT_FALSE(json.contains("EXIF:SerialNumber"));
    EXPECT_FALSE(json.contains("notAField"));

    Inner inner;
    inner.deeper.setWrappedValue(std::nullopt);
    record.inner.setWrappedValue(inner);
    EXPECT_FALSE(object(record).contains("EXIF:Software"));
}

TEST(ExchangeDocumentTest, ValueForms)
{
    Record record;
    // The slash at the end must be gone in the output, and the accented and Japanese characters
    // must appear as plain UTF-8, not as escapes.
    record.setSourceURL(u"/tmp/Scans/Roll 1/Fr\u00e9d\u00e9ric \u6771\u4eac.tif/"_s);
    record.focalLength.setWrappedValue(50.0);
    record.compensation.setWrappedValue(-0.7);
    const QDateTime local(QDate(2023, 5, 1), QTime(14, 30, 5), Qt::LocalTime);
    // Handed over in UTC, yet the document must show the local 14:30:05, whatever zone the machine
    // running the test is in.
    record.date.setWrappedValue(local.toUTC());
    record.fileSource.setWrappedValue(FileSource::digitalCamera);
    record.lens.setWrappedValue(LensSpecification(LensSpecification::Spec::fixed(50), LensSpecification::Spec::fixed(1.4)));

    const QByteArray bytes = MetadataExchangeDocument::encode({&record});
    // The literal is broken before "d" because a hex escape swallows every hex digit after it, and
    // "d" is one. No break is needed before "ric", since "r" is not a hex digit.
    EXPECT_TRUE(bytes.contains("\"SourceFile\": \"/tmp/Scans/Roll 1/Fr\xc3\xa9" "d\xc3\xa9ric \xe6\x9d\xb1\xe4\xba\xac.tif\""))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("\\/"));
    // The comma is part of the check: without it the search would also accept 50.0 or 500.
    EXPECT_TRUE(bytes.contains("\"EXIF:FocalLength\": 50,")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"EXIF:ExposureCompensation\": -0.7,"));
    EXPECT_TRUE(bytes.contains("\"EXIF:DateTimeOriginal\": \"2023:05:01 14:30:05\""));
    EXPECT_TRUE(bytes.contains("\"EXIF:FileSource\": 3"));
    EXPECT_TRUE(bytes.contains("\"EXIF:LensInfo\": \"50 0 1.4 0\""));
    // Keys come out in ascending order, one member per line.
    EXPECT_LT(bytes.indexOf("EXIF:DateTimeOriginal"), bytes.indexOf("EXIF:ExposureCompensation"));
    EXPECT_LT(bytes.indexOf("EXIF:LensInfo"), bytes.indexOf("SourceFile"));
    // Three of the four extra breaks follow the opening bracket and the two braces; the fourth
    // follows the closing bracket, so the document ends with a newline.
    EXPECT_EQ(bytes.count('\n'), 6 + 4); // six keys, the brackets and braces
}

TEST(ExchangeDocumentTest, LensSpecificationIgnoresTheLocaleAndGrouping)
{
    // German formatting would give "1,4" for 1.4 and could give "1.200" for 1200. The default
    // locale belongs to the whole process, so the earlier one is kept here and put back at the end
    // for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A range gives its two ends, a fixed value gives itself and 0, and an unspecified one gives 0
    // twice.
    const struct {
        LensSpecification lens;
        std::string text;
    } cases[] = {
        {{LensSpecification::Spec::fixed(50), LensSpecification::Spec::fixed(1.4)}, "50 0 1.4 0"},
        {{LensSpecification::Spec::range(24, 70), LensSpecification::Spec::notSpecified()}, "24 70 0 0"},
        {{LensSpecification::Spec::range(70, 200), LensSpecification::Spec::range(2.8, 22)}, "70 200 2.8 22"},
        {{LensSpecification::Spec::range(1200, 1700), LensSpecification::Spec::fixed(5.6)}, "1200 1700 5.6 0"},
    };
    for (const auto& c : cases) {
        Record record;
        record.lens.setWrappedValue(c.lens);
        EXPECT_EQ(object(record).at("EXIF:LensInfo"), c.text);
    }
    QLocale::setDefault(previous);
}

TEST(ExchangeDocumentTest, NonFiniteNumberIsAnEncodingError)
{
    // JSON has no form for NaN or the infinities. The bad record stands after a good one, so a
    // single bad value must fail the whole call instead of yielding a shorter document.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Record good;
        Record record;
        record.focalLength.setWrappedValue(bad);
        EXPECT_THROW(MetadataExchangeDocument::encode({&good, &record}), MetadataEncodingError);
    }
}

TEST(ExchangeDocumentTest, SameKeyTwiceKeepsTheLastValue)
{
    // Two fields under one tag: the later visit wins, so in a record with a repeated key the order
    // inside forEachField decides what is written.
    struct Twice : Empty {
        Metadata<QString> first{u"first"_s, EXIF::Make};
        Metadata<QString> second{u"second"_s, EXIF::Make};
        void forEachField(const FieldVisitor& visit) const override
        {
            visit(first);
            visit(second);
        }
    } twice;
    EXPECT_EQ(object(twice), (nlohmann::json{{"EXIF:Make", "second"}}));
}

TEST(WrapperTest, OwnEncodingAndDecoding)
{
    const Metadata<double> metadata(2.8, EXIF::ApertureValue);
    // A wrapper's own form is an object with "tag" and "value", unlike the single key and value it
    // adds to a record.
    EXPECT_EQ(metadata.encode(), (nlohmann::json{{"tag", "EXIF:ApertureValue"}, {"value", 2.8}}));
    const OptionalMetadata<QString> absent(std::nullopt, EXIF::Make);
    // Absent means that "value" is left out, not written as null; on decoding, an explicit null
    // counts as absent as well.
    EXPECT_EQ(absent.encode(), (nlohmann::json{{"tag", "EXIF:Make"}}));

    // The document's tag is kept as it stands.
    const auto decoded = Metadata<double>::decode(nlohmann::json{{"tag", "EXIF:Other"}, {"value", 4}});
    EXPECT_EQ(decoded.tag(), u"EXIF:Other"_s);
    // The JSON integer 4 is accepted where a double is wanted, which matters because whole doubles
    // are written as integers.
    EXPECT_EQ(decoded.wrappedValue(), 4.0);
    EXPECT_FALSE(OptionalMetadata<double>::decode(nlohmann::json{{"tag", "T"}, {"value", nullptr}}).wrappedValue());
    // For the non-optional wrapper a missing value, a missing tag and a value of the wrong kind
    // all end in the same error type.
    EXPECT_THROW(Metadata<double>::decode(nlohmann::json{{"tag", "T"}}), MetadataDecodingError);
    EXPECT_THROW(Metadata<double>::decode(nlohmann::json{{"value", 1}}), MetadataDecodingError);
    EXPECT_THROW(Metadata<double>::decode(nlohmann::json{{"tag", "T"}, {"value", "x"}}), MetadataDecodingError);
    // Caught by hand because the error's text is compared too; FAIL() covers the case where
    // nothing is thrown.
    try {
        MetadataObject<Inner>::decode(nlohmann::json::object());
        FAIL();
    } catch (const MetadataDecodingError& error) {
        EXPECT_EQ(error.description(), u"Decoding is not yet supported :("_s);
    }
}

TEST(WrapperTest, ComparisonsLookAtValuesOnly)
{
    const OptionalMetadata<QString> make(u"A"_s, EXIF::Make);
    const OptionalMetadata<QString> model(u"A"_s, EXIF::Model);
    const OptionalMetadata<QString> absent(std::nullopt, EXIF::Model);
    // The tags differ but the values agree, and that makes the wrappers equal with equal hashes. A
    // set of wrappers therefore cannot tell two tags apart.
    EXPECT_TRUE(make == model);
    EXPECT_EQ(qHash(make), qHash(model));
    // Neither side is less, and still they are not equal: an absent value has no place in the
    // order, so code that sorts has to deal with absent values itself.
    EXPECT_FALSE(absent < make);
    EXPECT_FALSE(make < absent);
    EXPECT_FALSE(absent == make);

    const SourceFile plain(u"/a/b"_s);
    const SourceFile slash(u"/a/b/"_s);
    // The texts differ, so == is false, while both paths are "/a/b", so neither comes before the
    // other.
    EXPECT_FALSE(plain == slash);
    EXPECT_FALSE(plain < slash);
    EXPECT_FALSE(slash < plain);
    EXPECT_EQ(slash.encode(), "/a/b");
}

TEST(WrapperTest, CopiesOfARecordShareTheirSourceFile)
{
    Record original;
    original.setSourceURL(u"/scans/one.tif"_s);
    // This copies the shared pointer, not the SourceFile behind it, so the change made through
    // `copy` shows in `original`.
    Record copy = original;
    copy.setSourceURL(u"/scans/one.xmp"_s);
    EXPECT_EQ(original.sourceURL(), u"/scans/one.xmp"_s);
}

namespace {

// A location and one zoned date, nothing more, so a record whose date is absent must come out with
// "SourceFile" as its only key.
struct Dated : MetadataImage {
    std::shared_ptr<SourceFile> source = SourceFile::make(u"/a.jpg"_s);
    ZonedDateMetadata date{std::nullopt, EXIF::DateTimeOriginal, EXIF::OffsetTimeOriginal};
    void forEachField(const FieldVisitor& visit) const override
    {
        visit(*source);
        visit(date);
    }
    QString sourceURL() const override { return source->wrappedValue(); }
    void setSourceURL(const QString& path) override { source->setWrappedValue(path); }
};

} // namespace

TEST(ZonedDateTest, TheLocalTextGoesWithTheOffsetOfTheMachinesZoneAtThatMoment)
{
    // The year is fixed because the clock-change cases depend on its calendar: in 2026 Berlin
    // changes at 01:00 UTC on 29 March and on 25 October.
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
    };
    // `moment` is in UTC; `text` and `offset` are what the zone must show for it. For St John's in
    // January, 12:00 less 3:30 gives 08:30.
    const struct {
        const char* zone;
        QDateTime moment;
        const char* text;
        const char* offset;
    } cases[] = {
        {"Europe/Berlin", utc(6, 1, 8, 1), "2026:06:01 10:01:00", "+02:00"},
        {"America/New_York", utc(6, 1, 8, 1), "2026:06:01 04:01:00", "-04:00"},
        {"UTC", utc(6, 1, 8, 1), "2026:06:01 08:01:00", "+00:00"},
        {"Asia/Kolkata", utc(6, 1, 8, 1), "2026:06:01 13:31:00", "+05:30"},
        {"America/St_Johns", utc(1, 10, 12, 0), "2026:01:10 08:30:00", "-03:30"},
        // The night the clocks go back: the hour from 02:00 comes twice,
        // first in summer time, then in winter time.
        {"Europe/Berlin", utc(10, 25, 0, 0), "2026:10:25 02:00:00", "+02:00"},
        {"Europe/Berlin", utc(10, 25, 0, 30), "2026:10:25 02:30:00", "+02:00"},
        {"Europe/Berlin", utc(10, 25, 1, 0), "2026:10:25 02:00:00", "+01:00"},
        {"Europe/Berlin", utc(10, 25, 1, 30), "2026:10:25 02:30:00", "+01:00"},
        // The night they go forward: 02:00 to 03:00 never shows.
        {"Europe/Berlin", utc(3, 29, 0, 30), "2026:03:29 01:30:00", "+01:00"},
        {"Europe/Berlin", utc(3, 29, 1, 0), "2026:03:29 03:00:00", "+02:00"},
    };
    for (const auto& c : cases) {
        // A named object, so it lasts until the end of this pass and covers every local conversion
        // below; a temporary would be gone after its own statement.
        const LocalTimeZone zone(c.zone);
        const QString label = QString::fromLatin1(c.zone) + u' ' + c.moment.toString(Qt::ISODate);
        EXPECT_EQ(ExifDateFormat::text(c.moment), QString::fromLatin1(c.text)) << qPrintable(label);
        EXPECT_EQ(ExifDateFormat::offsetText(c.moment), QString::fromLatin1(c.offset)) << qPrintable(label);

        Dated record;
        record.date.setWrappedValue(c.moment);
        const auto json = object(record);
        EXPECT_EQ(json.at("EXIF:DateTimeOriginal"), c.text) << qPrintable(label);
        EXPECT_EQ(json.at("EXIF:OffsetTimeOriginal"), c.offset) << qPrintable(label);
        // The text and its offset name the moment again.
        const QDateTime read = QDateTime::fromString(QString::fromLatin1(c.text) + QString::fromLatin1(c.offset),
                                                     u"yyyy:MM:dd HH:mm:sst"_s);
        // In the repeated hour only the offset separates the moments: 02:30 with +02:00 is 00:30
        // UTC, and 02:30 with +01:00 is 01:30 UTC.
        EXPECT_EQ(read.toUTC(), c.moment) << qPrintable(label);
    }
    EXPECT_EQ(keys(object(Dated())), (std::vector<std::string>{"SourceFile"}));
}

TEST(RemovedTagsTest, EachKeyGetsTheRemovalValue)
{
    // Tags given to the constructor and tags added afterwards must end up side by side in the same
    // object.
    RemovedTags removed(XMP::Make, EXIF::SubSecTimeOriginal);
    removed.add(XMP::DateTimeOriginal);
    MetadataEncoder encoder;
    removed.encodeField(encoder);
    EXPECT_EQ(encoder.object(), (nlohmann::json{{"XMP:Make", "-"}, {"EXIF:SubSecTimeOriginal", "-"},
                                                {"XMP:DateTimeOriginal", "-"}}));
    // Without tags no key is written, so an empty RemovedTags adds nothing to what is encoded.
    MetadataEncoder none;
    RemovedTags().encodeField(none);
    EXPECT_EQ(none.object(), nlohmann::json::object());
}
