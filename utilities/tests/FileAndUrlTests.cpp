/*
 * Exercises extended attributes on real files, a wrapper that keeps them in a map, and helpers
 * that rename, number, query and store URLs. The attribute tests share a fixture that gives each
 * of them an empty file in a fresh temporary folder, and skips them where the file system has no
 * such attributes. The wrapper test works on values held in memory. The URL tests mostly compare
 * strings; only the settings test touches the disk, because a stored folder has to exist to be
 * read back.
 */
#include "ExtendedAttributes.h"
#include "FileWrapper.h"
#include "TextUtilities.h"
#include "UrlUtilities.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Google Test builds a new fixture object for each test, so an attribute set in one test can't
// show up in the list another test compares.
class ExtendedAttributesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_file = m_folder.filePath(QStringLiteral("scan.tif"));
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Support depends on the file system behind the temporary folder, so a probe attribute is
        // written first. It is removed again because the tests expect to start from a file without
        // attributes.
        try {
            ExtendedAttributes::setValue(m_file, QStringLiteral("probe"), QByteArray("1"));
            ExtendedAttributes::remove(m_file, QStringLiteral("probe"));
        } catch (const PosixError& error) {
            // Only ENOTSUP leads to a skip. Any other code is rethrown and fails the test, so a
            // real error isn't taken for missing support.
            if (error.code() == ENOTSUP)
                GTEST_SKIP() << "the temporary folder's file system has no user extended attributes";
            throw;
        }
    }

    QTemporaryDir m_folder;
    QString m_file;
};

TEST_F(ExtendedAttributesTest, WritesReadsListsAndRemoves)
{
    ExtendedAttributes::setText(m_file, QStringLiteral("roll"), QStringLiteral("Roll \u00E9 1"));
    // An empty value is still an attribute: it reads back as empty and is listed by name, whereas
    // a missing one throws.
    ExtendedAttributes::setValue(m_file, QStringLiteral("empty"), QByteArray());
    // The second write to "roll" replaces the first text completely, and setValue may overwrite
    // what setText wrote.
    ExtendedAttributes::setValue(m_file, QStringLiteral("roll"), QByteArray("second"));
    EXPECT_EQ(ExtendedAttributes::value(m_file, QStringLiteral("roll")), QByteArray("second"));
    // Qt treats a null and an empty QByteArray or QString as equal, so these checks accept either.
    EXPECT_EQ(ExtendedAttributes::value(m_file, QStringLiteral("empty")), QByteArray());
    EXPECT_EQ(ExtendedAttributes::text(m_file, QStringLiteral("empty")), QString());

    // The system promises no order for the names, so they are sorted before the comparison.
    QStringList names = ExtendedAttributes::names(m_file);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("empty"), QStringLiteral("roll")}));

    ExtendedAttributes::remove(m_file, QStringLiteral("roll"));
    EXPECT_EQ(ExtendedAttributes::names(m_file), QStringList{QStringLiteral("empty")});
}

TEST_F(ExtendedAttributesTest, TextFormReplacesIllFormedBytes)
{
    // The literal is split because a hex escape takes in every hex digit that follows: "\xffb"
    // would be read as one escape. The byte 0xFF can't occur in UTF-8, so the text form shows
    // U+FFFD in its place, while the raw value keeps its three bytes.
    ExtendedAttributes::setValue(m_file, QStringLiteral("raw"), QByteArray("a\xff" "b"));
    EXPECT_EQ(ExtendedAttributes::text(m_file, QStringLiteral("raw")), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(ExtendedAttributes::value(m_file, QStringLiteral("raw")).size(), 3);
}

TEST_F(ExtendedAttributesTest, FailuresCarryTheSystemCodeAndMessage)
{
    try {
        ExtendedAttributes::value(m_file, QStringLiteral("missing"));
        // Reached only if the call returned without throwing; without it, a missing error would
        // pass unnoticed.
        FAIL() << "no error for a missing attribute";
    } catch (const PosixError& error) {
        // A missing attribute gives ENODATA and a missing file ENOENT, so callers can tell the two
        // apart by the code.
        EXPECT_EQ(error.code(), ENODATA);
        EXPECT_EQ(error.description(), QString::fromLocal8Bit(std::strerror(ENODATA)));
    }
    EXPECT_THROW(ExtendedAttributes::remove(m_file, QStringLiteral("missing")), PosixError);
    const QString gone = m_folder.filePath(QStringLiteral("gone.tif"));
    try {
        ExtendedAttributes::names(gone);
        FAIL() << "no error for a missing file";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    EXPECT_THROW(ExtendedAttributes::setText(gone, QStringLiteral("roll"), QStringLiteral("1")), PosixError);
}

TEST_F(ExtendedAttributesTest, FollowsSymbolicLinks)
{
    const QString link = m_folder.filePath(QStringLiteral("link.tif"));
    ASSERT_TRUE(QFile::link(m_file, link));
    // Written through the link and read back through the real path, which shows that the attribute
    // landed on the target.
    ExtendedAttributes::setText(link, QStringLiteral("via"), QStringLiteral("link"));
    EXPECT_EQ(ExtendedAttributes::text(m_file, QStringLiteral("via")), QStringLiteral("link"));
}

TEST(FileWrapperTest, ExtendedAttributesLiveUnderTheirKey)
{
    FileWrapper wrapper;
    wrapper.setFileAttributes({{QStringLiteral("size"), 12}});
    // With no entry under the key, the map reads as empty and a single attribute as nullopt.
    EXPECT_TRUE(wrapper.extendedAttributes().isEmpty());
    EXPECT_EQ(wrapper.readExtendedAttribute(QStringLiteral("roll")), std::nullopt);

    wrapper.setExtendedAttribute(QByteArray("7"), QStringLiteral("roll"));
    wrapper.setExtendedAttribute(QByteArray("8"), QStringLiteral("roll"));
    // The type asked for must match the stored one. The value is a QByteArray, so asking for a
    // QString gives nullopt, although QVariant could convert between the two.
    EXPECT_EQ(wrapper.readExtendedAttribute<QByteArray>(QStringLiteral("roll")), QByteArray("8"));
    EXPECT_EQ(wrapper.readExtendedAttribute<QString>(QStringLiteral("roll")), std::nullopt);
    EXPECT_EQ(wrapper.fileAttributes().value(QStringLiteral("size")).toInt(), 12);

    // Setting an empty map keeps the key, so the key's presence doesn't mean that there are
    // attributes.
    wrapper.setExtendedAttributes({});
    EXPECT_TRUE(wrapper.fileAttributes().contains(FileWrapper::extendedAttributesKey));
    EXPECT_TRUE(wrapper.extendedAttributes().isEmpty());

    // A value of the wrong type under the key reads as an empty map.
    wrapper.setFileAttributes({{FileWrapper::extendedAttributesKey, QStringLiteral("not a map")}});
    EXPECT_TRUE(wrapper.extendedAttributes().isEmpty());
}

TEST(UrlUtilitiesTest, NamesDerivedFromTheLastComponent)
{
    const QUrl scan = QUrl::fromLocalFile(QStringLiteral("/films/roll/scan_01.tif"));
    EXPECT_EQ(UrlUtilities::filename(scan), QStringLiteral("scan_01"));
    // Only the last suffix is dropped: "archive.tar.gz" becomes "archive.tar", and a name without
    // a dot stays whole.
    EXPECT_EQ(UrlUtilities::filename(QUrl::fromLocalFile(QStringLiteral("/a/archive.tar.gz"))), QStringLiteral("archive.tar"));
    EXPECT_EQ(UrlUtilities::filename(QUrl::fromLocalFile(QStringLiteral("/a/README"))), QStringLiteral("README"));

    EXPECT_EQ(UrlUtilities::replacingPathExtension(scan, QStringLiteral("jpg")).toLocalFile(), QStringLiteral("/films/roll/scan_01.jpg"));
    // The flag decides whether the old extension is put back on the new name: "frame" becomes
    // "frame.tif" with true and stays "frame" with false.
    EXPECT_EQ(UrlUtilities::replacingLastPathComponent(scan, QStringLiteral("frame"), true).toLocalFile(),
              QStringLiteral("/films/roll/frame.tif"));
    EXPECT_EQ(UrlUtilities::replacingLastPathComponent(scan, QStringLiteral("frame"), false).toLocalFile(),
              QStringLiteral("/films/roll/frame"));

    QUrl url = QUrl::fromLocalFile(QStringLiteral("/films/roll/IMG_0007.tif"));
    // Changes the URL in place. The digits after the "_" delimiter are the counter: 7 goes up to
    // 8, and "%04d" pads it to "0008".
    UrlUtilities::incrementCounter(url, 1, 1, QStringLiteral("%04d"), QStringLiteral("_"));
    EXPECT_EQ(url.toLocalFile(), QStringLiteral("/films/roll/IMG_0008.tif"));
    // This form returns a new URL. "scan" has no counter after a space, so the delimiter and a
    // first counter are appended, giving "scan 1", with the extension kept.
    EXPECT_EQ(UrlUtilities::incrementingCounter(QUrl::fromLocalFile(QStringLiteral("/f/scan.tif")), 1, 1, QStringLiteral("%d"),
                                                QStringLiteral(" "))
                  .toLocalFile(),
              QStringLiteral("/f/scan 1.tif"));
    // Names with characters that URLs escape keep them.
    EXPECT_EQ(UrlUtilities::replacingPathExtension(QUrl::fromLocalFile(QStringLiteral("/f/50% #1.tif")), QStringLiteral("jpg"))
                  .toLocalFile(),
              QStringLiteral("/f/50% #1.jpg"));
    // The counter is a number, so a string conversion such as "%s" is refused with an exception.
    EXPECT_THROW(UrlUtilities::incrementingCounter(scan, 1, 1, QStringLiteral("%s"), QStringLiteral(" ")), CounterFormatError);
}

TEST(UrlUtilitiesTest, QueryParametersAreEscapedAndAddedToAnExistingQuery)
{
    const QMap<QString, QString> parameters{{QStringLiteral("name"), QStringLiteral("a&b=c d")},
                                            {QStringLiteral("k y"), QStringLiteral("\u00E9")}};
    EXPECT_EQ(UrlUtilities::queryParameters(parameters), QStringLiteral("k%20y=%C3%A9&name=a%26b%3Dc%20d"));
    EXPECT_EQ(UrlUtilities::queryParameters({}), QString());

    const QUrl plain(QStringLiteral("https://example.org/path"));
    EXPECT_EQ(UrlUtilities::appendingQueryParameters(plain, {}), plain);
    // The value contains "&c=3". Left unescaped it would split into a second parameter, so the
    // checks below ask for b to come back whole and for no item named c.
    const QUrl added = UrlUtilities::appendingQueryParameters(QUrl(QStringLiteral("https://example.org/path?a=1")),
                                                              {{QStringLiteral("b"), QStringLiteral("2&c=3")}});
    EXPECT_EQ(added.toString(QUrl::FullyEncoded), QStringLiteral("https://example.org/path?a=1&b=2%26c%3D3"));
    const QUrlQuery query(added);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("b"), QUrl::FullyDecoded), QStringLiteral("2&c=3"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("c")));
}

TEST(UrlUtilitiesTest, SecureUrlsAreStoredAsPaths)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An INI file inside the temporary folder keeps the test away from the user's own settings.
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const QString key = QStringLiteral("exportFolder");

    UrlUtilities::setSecureUrl(settings, QUrl::fromLocalFile(folder.path()), key);
    EXPECT_EQ(UrlUtilities::secureUrl(settings, key), QUrl::fromLocalFile(folder.path()));

    // Storing no URL removes the key left by the call before.
    UrlUtilities::setSecureUrl(settings, std::nullopt, key);
    EXPECT_FALSE(settings.contains(key));
    EXPECT_EQ(UrlUtilities::secureUrl(settings, key), std::nullopt);

    // A URL that isn't a local file is not stored, so the key stays absent.
    UrlUtilities::setSecureUrl(settings, QUrl(QStringLiteral("https://example.org/")), key);
    EXPECT_FALSE(settings.contains(key));

    // The folder exists when it is stored and is gone when it is read. The reader then gives
    // nullopt, not a path that leads nowhere.
    const QString gone = folder.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkdir(gone));
    UrlUtilities::setSecureUrl(settings, QUrl::fromLocalFile(gone), key);
    ASSERT_TRUE(QDir().rmdir(gone));
    EXPECT_EQ(UrlUtilities::secureUrl(settings, key), std::nullopt);
}

} // namespace
