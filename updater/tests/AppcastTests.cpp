/*
 * Checks how feeds are parsed, how versions are compared, which release is chosen as the update
 * and which intervals count as frequencies. The feeds are assembled as text: item() writes one
 * release, feed() wraps releases in a channel, and the result goes through Appcast::parse. By
 * default item() writes a complete enclosure, so a test spells out only the part it is about.
 */
#include "Appcast.h"
#include "UpdateFrequency.h"
#include "UpdaterError.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sixty-four hex digits, the written form of a 32-byte SHA-256.
const QByteArray digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// The enclosure argument replaces the default attributes as a whole, so a test that leaves one out
// has to write the others itself. Nothing is escaped: extra goes in as raw XML.
QByteArray item(const QByteArray& version, const QByteArray& extra = {},
    const QByteArray& enclosure
    = "url=\"https://example.org/rollkeep-2.tar.gz\" length=\"4\" sha256=\"" + digest + "\"")
{
    return "<item><title>Rollkeep</title><version>" + version + "</version>" + extra + "<enclosure "
        + enclosure + "/></item>";
}

QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Rollkeep</title>" + items
        + "</channel></rss>";
}

} // namespace

TEST(AppcastTest, ReadsEveryFieldOfARelease)
{
    const QList<AppcastItem> items = Appcast::parse(feed(item("120",
        "<shortVersionString>1.2</shortVersionString><description><![CDATA[<p>New <b>things</b></p>]]>"
        "</description><link>https://example.org/rollkeep/1.2</link>")));
    ASSERT_EQ(items.size(), 1);
    const AppcastItem& release = items.first();
    EXPECT_EQ(release.title, u"Rollkeep"_s);
    EXPECT_EQ(release.version, u"120"_s);
    EXPECT_EQ(release.shortVersion, u"1.2"_s);
    // The short version is preferred for display over the version 120, which is the one compared.
    EXPECT_EQ(release.displayVersion(), u"1.2"_s);
    // The CDATA section makes its content plain text to the XML reader, so the tags have to arrive
    // in the notes unchanged.
    EXPECT_EQ(release.releaseNotes, u"<p>New <b>things</b></p>"_s);
    EXPECT_EQ(release.link, QUrl(u"https://example.org/rollkeep/1.2"_s));
    EXPECT_EQ(release.downloadPage(), release.link);
    EXPECT_EQ(release.downloadURL, QUrl(u"https://example.org/rollkeep-2.tar.gz"_s));
    EXPECT_EQ(release.length, 4);
    // The parsed digest is raw bytes, not the hex text from the feed.
    EXPECT_EQ(release.sha256, QByteArray::fromHex(digest));
}

TEST(AppcastTest, WithoutAPageTheDownloadIsTheDownloadPage)
{
    const AppcastItem release = Appcast::parse(feed(item("7"))).first();
    // With no short version in the feed, the version itself is displayed.
    EXPECT_EQ(release.displayVersion(), u"7"_s);
    EXPECT_EQ(release.downloadPage(), release.downloadURL);
}

TEST(AppcastTest, SkipsReleasesThatCannotBeChecked)
{
    const QByteArray url = "url=\"https://example.org/r.tar.gz\"";
    // Each of the first six releases has a single fault and is otherwise complete, so none can be
    // skipped for another reason. The complete seventh shows that a bad release does not cost the
    // feed its good ones.
    const QByteArray items = item("") // no version
        + item("2", {}, "length=\"4\" sha256=\"" + digest + "\"") // no address
        + item("3", {}, url + " length=\"0\" sha256=\"" + digest + "\"") // no length
        + item("4", {}, url + " length=\"4\" sha256=\"abc\"") // short digest
        + item("5", {}, url + " length=\"4\"") // no digest
        + item("6", {}, "url=\"rollkeep.tar.gz\" length=\"4\" sha256=\"" + digest + "\"") // relative
        + item("7");
    const QList<AppcastItem> parsed = Appcast::parse(feed(items));
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed.first().version, u"7"_s);
}

TEST(AppcastTest, ADocumentThatIsNoFeedIsRefused)
{
    // In turn: no XML, XML with another root, a feed without a channel, and a feed cut off in the
    // middle. The last has already given a version, yet the whole document must be refused.
    for (const QByteArray& document : { QByteArray("not xml at all"), QByteArray("<html><body/></html>"),
             QByteArray("<rss version=\"2.0\"></rss>"),
             QByteArray("<rss><channel><item><version>2</version>") }) {
        try {
            Appcast::parse(document);
            // Reached only when parse returns. An exception of another type is not caught here and
            // fails the test through GoogleTest.
            ADD_FAILURE() << "accepted: " << document.constData();
        } catch (const UpdaterError& error) {
            EXPECT_EQ(error.code(), UpdaterError::Code::unreadableFeed) << document.constData();
        }
    }
}

// Unlike a missing channel, an empty one is a valid feed: parse returns an empty list and does not
// throw.
TEST(AppcastTest, AnEmptyChannelHasNoReleases)
{
    EXPECT_TRUE(Appcast::parse(feed({})).isEmpty());
}

TEST(AppcastTest, VersionsCompareNumberByNumber)
{
    struct Case
    {
        const char* left;
        const char* right;
        int expected;
    };
    // Parts compare as numbers, so 1.10 beats 1.9 because 10 is more than 9, although as text it
    // would come first. A missing part counts as 0, which makes 2 equal to 2.0 and less than
    // 2.0.1. Letters after a number are ignored, and an empty version equals 0.
    const Case cases[] = {
        { "1.10", "1.9", 1 },
        { "2", "2.0", 0 },
        { "2.0.1", "2", 1 },
        { "10", "9", 1 },
        { "1.2", "1.2", 0 },
        { "0.1.0", "0.2", -1 },
        { "3b", "3", 0 },
        { "", "0", 0 },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Appcast::compareVersions(QString::fromLatin1(test.left), QString::fromLatin1(test.right)),
            test.expected)
            << test.left << " vs " << test.right;
        // Swapping the sides must flip the sign and leave equal versions at 0. Since exact values
        // are compared, the result has to be -1, 0 or 1.
        EXPECT_EQ(Appcast::compareVersions(QString::fromLatin1(test.right), QString::fromLatin1(test.left)),
            -test.expected)
            << test.right << " vs " << test.left;
    }
}

TEST(AppcastTest, TheNewestUpdateIsTheHighestNewerVersionInAnyOrder)
{
    const QList<AppcastItem> items = Appcast::parse(feed(item("11") + item("13") + item("9") + item("12")));
    // Against version 10, release 9 drops out and 13 wins over 11 and 12, although it is neither
    // first nor last in the feed.
    EXPECT_EQ(Appcast::newestUpdate(items, u"10"_s)->version, u"13"_s);
    // An equal version is not an update.
    EXPECT_FALSE(Appcast::newestUpdate(items, u"13"_s).has_value());
    EXPECT_FALSE(Appcast::newestUpdate(items, u"14"_s).has_value());
    EXPECT_FALSE(Appcast::newestUpdate({}, u"1"_s).has_value());
}

TEST(UpdateFrequencyTest, OnlyTheThreeOfferedIntervalsAreFrequencies)
{
    EXPECT_EQ(UpdateFrequencies::fromRawValue(86400), UpdateFrequency::daily);
    EXPECT_EQ(UpdateFrequencies::fromRawValue(3600), UpdateFrequency::hourly);
    EXPECT_EQ(UpdateFrequencies::fromRawValue(604800), UpdateFrequency::weekly);
    EXPECT_FALSE(UpdateFrequencies::fromRawValue(7200).has_value());
    // Half a second off is enough to miss: nothing is rounded to the nearest frequency.
    EXPECT_FALSE(UpdateFrequencies::fromRawValue(86400.5).has_value());
    EXPECT_EQ(UpdateFrequencies::allCases(),
        (QList<UpdateFrequency> {
            UpdateFrequency::hourly, UpdateFrequency::daily, UpdateFrequency::weekly }));
}
