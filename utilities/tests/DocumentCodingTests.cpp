/*
 * Tests the JSON and property list coders, the calendar differences and the merging of maps. One
 * sample type with hand-written conversions goes through both coders, in memory and through files
 * in a temporary folder. The failure cases tell apart two kinds of error: a file that cannot be
 * reached and content that cannot be coded. The date and merging tests need no files and pin down
 * rounding and what counts as empty.
 */
#include "DateUtilities.h"
#include "DictionaryMerging.h"
#include "JsonCoding.h"
#include "PropertyListCoding.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// The defaulted comparison covers each field, so one equality check after a round trip notices any
// field that was lost or changed.
struct FilmStockSample {
    std::string name;
    int speed = 0;
    double ratio = 0;
    bool isReversal = false;
    std::optional<std::string> customName;
    std::vector<std::string> tags;

    bool operator==(const FilmStockSample&) const = default;
};

void to_json(nlohmann::json& document, const FilmStockSample& stock)
{
    document = {{"name", stock.name}, {"speed", stock.speed}, {"ratio", stock.ratio},
                {"isReversal", stock.isReversal}, {"tags", stock.tags}};
    // An absent name is written as an explicit null, so the key is present in JSON either way.
    document["customName"] = stock.customName ? nlohmann::json(*stock.customName) : nlohmann::json();
}

void from_json(const nlohmann::json& document, FilmStockSample& stock)
{
    // at() throws when the key is missing or the document is not an object, which is how a wrong
    // shape is noticed.
    document.at("name").get_to(stock.name);
    document.at("speed").get_to(stock.speed);
    document.at("ratio").get_to(stock.ratio);
    document.at("isReversal").get_to(stock.isReversal);
    document.at("tags").get_to(stock.tags);
    // Accepts both a missing key and a null, because property lists leave the key out. In either
    // case the field keeps its former value, so decoding relies on a fresh object.
    if (document.contains("customName") && !document.at("customName").is_null())
        stock.customName = document.at("customName").get<std::string>();
}

// The two samples complement each other: non-ASCII text, a negative ratio, no custom name and
// filled tags here; a custom name, a true flag and empty tags in the next.
const FilmStockSample portra{"Portra \xC3\xA9", 400, -0.5, false, std::nullopt, {"colour", "C-41"}};
const FilmStockSample velvia{"Velvia", 50, 1.25, true, std::string("Fuji V"), {}};

class DocumentCodingTest : public ::testing::Test {
protected:
    // Stops the test early when the folder could not be made. Each test gets a folder of its own,
    // deleted with the fixture.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_folder;
};

TEST_F(DocumentCodingTest, JsonRoundTripsThroughFiles)
{
    JsonCoding::write(portra, path("a.json"));
    JsonCoding::write(velvia, path("b.json"), 2);
    EXPECT_EQ(JsonCoding::decode<FilmStockSample>(path("a.json")), portra);
    // The paths are given as b, a, and the values must come back in that order, not sorted by
    // name.
    EXPECT_EQ(JsonCoding::decode<FilmStockSample>(QStringList{path("b.json"), path("a.json")}),
              (QList<FilmStockSample>{velvia, portra}));
    // Matches the exact text, so it also requires compact output with no space after the colon.
    EXPECT_TRUE(JsonCoding::json(velvia).contains(QStringLiteral("\"customName\":\"Fuji V\"")));
}

TEST_F(DocumentCodingTest, JsonDecodingPassesOnTheFirstFailure)
{
    JsonCoding::write(portra, path("a.json"));
    JsonCoding::write(velvia, path("c.json"));
    // Readable files on both sides of the missing one do not help: the whole call fails, with no
    // partial list.
    EXPECT_THROW(JsonCoding::decode<FilmStockSample>(QStringList{path("a.json"), path("missing.json"), path("c.json")}),
                 FileAccessError);

    QFile broken(path("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The closing brace is left out, so the file can be read but not parsed.
    broken.write("{\"name\": \"Portra\"");
    broken.close();
    EXPECT_THROW(JsonCoding::decode<FilmStockSample>(path("broken.json")), CodingError);
    // Well-formed, but not the wanted shape.
    JsonCoding::write(std::vector<int>{1, 2}, path("list.json"));
    // An array has no "name" to look up; the conversion's failure must arrive as the same error
    // type as a syntax error.
    EXPECT_THROW(JsonCoding::decode<FilmStockSample>(path("list.json")), CodingError);
}

TEST_F(DocumentCodingTest, AFailedWriteKeepsTheOldFile)
{
    JsonCoding::write(portra, path("a.json"));
    const QByteArray before = FileUtilities::readWholeFile(path("a.json"));
    // A property list cannot hold a top-level absent value: encoding fails
    // before anything is written.
    EXPECT_THROW(PropertyListCoding::write(nlohmann::json(), path("a.json")), CodingError);
    // The missing folder is not created; the write fails with the file error, not the coding
    // error.
    EXPECT_THROW(JsonCoding::write(velvia, path("no-such-folder/a.json")), FileAccessError);
    // Comparing bytes, not decoded values, would also reveal a rewrite with different formatting.
    EXPECT_EQ(FileUtilities::readWholeFile(path("a.json")), before);
}

TEST_F(DocumentCodingTest, PropertyListsRoundTripInBothFormats)
{
    // Both formats use the same path, so the second pass replaces the first file. Decoding is not
    // told the format and has to recognise it.
    for (PropertyListFormat format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
        PropertyListCoding::write(QList<FilmStockSample>{portra, velvia}, path("models.plist"), format);
        EXPECT_EQ(PropertyListCoding::decode<std::vector<FilmStockSample>>(path("models.plist")),
                  (std::vector<FilmStockSample>{portra, velvia}));
    }
    // Without a format argument the result is XML text, which can be searched.
    const QString xml = PropertyListCoding::plist(velvia);
    EXPECT_TRUE(xml.contains(QStringLiteral("<key>speed</key>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<integer>50</integer>")));
    // The absent custom name is left out, not written as an empty value.
    EXPECT_FALSE(PropertyListCoding::plist(portra).contains(QStringLiteral("customName")));
}

TEST_F(DocumentCodingTest, PropertyListDataAndDatesAndBadInput)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict><key>blob</key><data>AAEC</data>"
        "<key>when</key><date>2024-03-01T12:00:00Z</date><key>offset</key><integer>-3</integer></dict></plist>\n";
    const nlohmann::json tree = PropertyListCoding::parse(xml, QStringLiteral("sample"));
    // The cast reaches the byte vector beneath the library's binary type, so that it can be
    // compared with a plain vector.
    EXPECT_EQ(static_cast<const std::vector<std::uint8_t>&>(tree.at("blob").get_binary()), (std::vector<std::uint8_t>{0, 1, 2}));
    // JSON has no date type, so a date arrives as UTC text, with milliseconds even when the source
    // has none.
    EXPECT_EQ(tree.at("when").get<std::string>(), "2024-03-01T12:00:00.000Z");
    EXPECT_EQ(tree.at("offset").get<int>(), -3);
    // Text that is no property list and empty input must both raise the coding error; neither
    // counts as an empty document.
    EXPECT_THROW(PropertyListCoding::parse(QByteArray("not a property list"), QStringLiteral("x")), CodingError);
    EXPECT_THROW(PropertyListCoding::decode<FilmStockSample>(QByteArray(), QStringLiteral("empty")), CodingError);
}

TEST(DateUtilitiesTest, WholeCalendarUnitsBothWays)
{
    // 2024 is a leap year, so January's 31 days and February's 29 make 60 days between these
    // dates, and 60 / 7 leaves 8 whole weeks. Noon keeps the local times away from the hours at
    // which clocks usually change.
    const QDateTime march(QDate(2024, 3, 1), QTime(12, 0));
    const QDateTime january(QDate(2024, 1, 1), QTime(12, 0));
    EXPECT_EQ(DateUtilities::months(march, january), 2);
    EXPECT_EQ(DateUtilities::days(march, january), 60);
    // The first argument is the later end; swapping the two changes only the sign.
    EXPECT_EQ(DateUtilities::months(january, march), -2);
    EXPECT_EQ(DateUtilities::days(january, march), -60);
    EXPECT_EQ(DateUtilities::weeks(march, january), 8);
    EXPECT_EQ(DateUtilities::years(march, january), 0);
    // Two full years would end on 1 March 2026. 28 February is one day short, so one year is
    // counted.
    EXPECT_EQ(DateUtilities::years(QDateTime(QDate(2026, 2, 28), QTime(12, 0)), QDateTime(QDate(2024, 3, 1), QTime(12, 0))), 1);
    // One second short of a whole month is not a month.
    EXPECT_EQ(DateUtilities::months(march.addSecs(-1), january), 1);
    EXPECT_EQ(DateUtilities::days(march.addSecs(-1), january), 59);

    // UTC has no clock changes, so adding seconds moves the time of day by exactly that much.
    const QDateTime start(QDate(2024, 5, 5), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(DateUtilities::minutes(start.addSecs(59), start), 0);
    EXPECT_EQ(DateUtilities::seconds(start.addSecs(59), start), 59);
    // 7199 seconds is one short of two hours. The result is -1, not -2, since partial units are
    // dropped towards zero.
    EXPECT_EQ(DateUtilities::hours(start.addSecs(-7199), start), -1);
}

TEST(DateUtilitiesTest, StringForNowUsesTheGivenFormatAndZone)
{
    // "t" prints the zone's abbreviation. Passing the zone and the C locale keeps the machine's
    // own settings out of the result.
    const QString text = DateUtilities::stringForNow(QStringLiteral("yyyy t"), QLocale::c(), QTimeZone::utc());
    const QString year = QString::number(QDateTime::currentDateTimeUtc().date().year());
    EXPECT_TRUE(text.startsWith(year)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("UTC"))) << text.toStdString();
}

// Three keys cover the three outcomes: an empty value is filled from the other map, a filled one
// is kept, and a missing one is added.
TEST(DictionaryMergingTest, FilledValuesStayAndEmptyOnesAreFilled)
{
    const QMap<QString, QStringList> mine{{QStringLiteral("empty"), {}}, {QStringLiteral("filled"), {QStringLiteral("mine")}}};
    const QMap<QString, QStringList> theirs{{QStringLiteral("empty"), {QStringLiteral("theirs")}},
                                            {QStringLiteral("filled"), {QStringLiteral("theirs")}},
                                            {QStringLiteral("new"), {QStringLiteral("added")}}};
    const QMap<QString, QStringList> merged = DictionaryMerging::merging(mine, theirs);
    EXPECT_EQ(merged.value(QStringLiteral("empty")), QStringList{QStringLiteral("theirs")});
    EXPECT_EQ(merged.value(QStringLiteral("filled")), QStringList{QStringLiteral("mine")});
    EXPECT_EQ(merged.value(QStringLiteral("new")), QStringList{QStringLiteral("added")});
    // merging() returns a new map and leaves its input as it was, while merge() below changes its
    // first argument.
    EXPECT_EQ(mine.value(QStringLiteral("empty")), QStringList());

    // The same rule for standard containers: the empty vector under 1 is filled and the missing
    // key 2 is added.
    std::map<int, std::vector<int>> standard{{1, {}}};
    DictionaryMerging::merge(standard, std::map<int, std::vector<int>>{{1, {7}}, {2, {8}}});
    EXPECT_EQ(standard, (std::map<int, std::vector<int>>{{1, {7}}, {2, {8}}}));
}

TEST(DictionaryMergingTest, VariantValuesAreTestedAtRunTime)
{
    // All values share the type QVariant, so emptiness depends on what each one holds. The text
    // and both kinds of list are empty here and get replaced.
    QVariantMap mine{{QStringLiteral("text"), QString()},
                     {QStringLiteral("list"), QVariantList()},
                     {QStringLiteral("numbers"), QVariant::fromValue(QList<int>())},
                     {QStringLiteral("zero"), 0},
                     {QStringLiteral("kept"), QStringLiteral("mine")}};
    const QVariantMap theirs{{QStringLiteral("text"), QStringLiteral("theirs")},
                             {QStringLiteral("list"), QVariantList{1}},
                             {QStringLiteral("numbers"), QVariant::fromValue(QList<int>{5})},
                             {QStringLiteral("zero"), 9},
                             {QStringLiteral("kept"), QStringLiteral("theirs")}};
    DictionaryMerging::merge(mine, theirs);
    EXPECT_EQ(mine.value(QStringLiteral("text")).toString(), QStringLiteral("theirs"));
    EXPECT_EQ(mine.value(QStringLiteral("list")).toList().size(), 1);
    EXPECT_EQ(mine.value(QStringLiteral("numbers")).value<QList<int>>(), QList<int>{5});
    // Zero is a value, not an empty one, so the 9 from the other map must not replace it.
    EXPECT_EQ(mine.value(QStringLiteral("zero")).toInt(), 0);
    EXPECT_EQ(mine.value(QStringLiteral("kept")).toString(), QStringLiteral("mine"));
}

} // namespace
