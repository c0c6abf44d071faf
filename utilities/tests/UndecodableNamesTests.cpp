/*
 * Checks how file names that are not valid UTF-8 are detected, shown and listed. One test runs a
 * table of byte strings through both the validity check and the readable form; the other builds a
 * temporary folder using raw system calls and compares Qt's listing with the one under test.
 */
#include "UndecodableNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(UndecodableNames, ShowsEachByteThatIsNoUtf8AsItsHexCode)
{
    struct Case {
        QByteArray name;
        bool valid;
        const char* shown;
    };
    // A hex escape swallows every hex digit after it, so the space before "film" keeps its "f" out
    // of the last byte.
    const Case cases[] = {
        {"IMG_0001.jpg", true, "IMG_0001.jpg"},
        {"caf\xc3\xa9.jpg", true, "caf\xc3\xa9.jpg"},           // UTF-8 é
        {"\xf0\x9f\x8e\x9e film.tif", true, "\xf0\x9f\x8e\x9e film.tif"}, // a four-byte character
        {"caf\xe9.jpg", false, "caf\\xe9.jpg"},                   // Latin-1 é
        {"\xff\xfe.jpg", false, "\\xff\\xfe.jpg"},
        {"a\xc3", false, "a\\xc3"},                               // cut short at the end
        {"\xc0\xaf.jpg", false, "\\xc0\\xaf.jpg"},                // an overlong "/"
        {"\xed\xa0\x80.jpg", false, "\\xed\\xa0\\x80.jpg"},       // a surrogate
        {"\xe9t\xc3\xa9.jpg", false, "\\xe9t\xc3\xa9.jpg"},       // both kinds in one name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UndecodableNames::isValidUtf8(c.name), c.valid) << c.shown;
        EXPECT_EQ(UndecodableNames::readable(c.name), QString::fromUtf8(c.shown)) << c.shown;
    }
}

// Returns void because ASSERT_GE can only be used in such a function.
void makeFile(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << path.constData();
    ::close(descriptor);
}

TEST(UndecodableNames, ListsTheFilesOfAFolderThatQtCannotName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray root = QFile::encodeName(folder.path());
    makeFile(root + "/caf\xe9.jpg");
    makeFile(root + "/\xff.tif");
    makeFile(root + "/fine.jpg");
    makeFile(root + "/caf\xc3\xa9.jpg");
    // Neither this folder nor the file inside it is expected below, so only direct entries that
    // aren't folders count.
    ASSERT_EQ(::mkdir((root + "/sub\xe9").constData(), 0755), 0);
    makeFile(root + "/sub\xe9/inner\xe9.jpg");
    ASSERT_EQ(::symlink("fine.jpg", (root + "/link\xe9.jpg").constData()), 0);

    // Qt's own listing leaves them out: what this is for.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QString::fromUtf8("caf\xc3\xa9.jpg"), QStringLiteral("fine.jpg")}));
    // Order follows the shown text: a backslash sorts before "c", though the raw byte 0xff would
    // sort last.
    EXPECT_EQ(UndecodableNames::filesIn(folder.path()),
              (QStringList{QStringLiteral("\\xff.tif"), QStringLiteral("caf\\xe9.jpg"), QStringLiteral("link\\xe9.jpg")}));
    EXPECT_TRUE(UndecodableNames::filesIn(folder.path() + QStringLiteral("/missing")).isEmpty());
}

} // namespace
