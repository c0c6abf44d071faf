/*
 * Checks that the existence helpers, given a path or a URL, tell both whether something is there
 * and whether it is a folder. The fixture lays out a file, a folder, a link to each and a link to
 * nothing; a table runs over these before the empty path and the URLs are tried.
 */
#include "FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile file(path(QStringLiteral("scan.tif")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("roll")));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("roll")), path(QStringLiteral("roll-link"))));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("scan.tif")), path(QStringLiteral("scan-link"))));
        // A symbolic link stores only a name, so it can be made although "gone" is never created.
        ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

TEST_F(FileUtilitiesTest, ExistenceAlwaysWritesTheFolderFlag)
{
    struct Case {
        const char* name;
        bool exists;
        bool isDirectory;
    };
    const Case cases[] = {
        {"missing", false, false}, {"scan.tif", true, false},  {"roll", true, true},
        {"roll-link", true, true}, {"scan-link", true, false}, {"dangling", false, false},
    };
    for (const Case& c : cases) {
        // Both starting values are tried, so a call that leaves the flag untouched fails for one
        // of them.
        for (bool before : {false, true}) {
            bool isDirectory = before;
            EXPECT_EQ(FileUtilities::fileExists(path(QString::fromLatin1(c.name)), isDirectory), c.exists) << c.name;
            EXPECT_EQ(isDirectory, c.isDirectory) << c.name;
        }
        EXPECT_EQ(FileUtilities::fileIsDirectory(path(QString::fromLatin1(c.name))), c.isDirectory) << c.name;
    }
    bool isDirectory = true;
    EXPECT_FALSE(FileUtilities::fileExists(QString(), isDirectory));
    EXPECT_FALSE(isDirectory);

    EXPECT_TRUE(FileUtilities::fileExists(QUrl::fromLocalFile(path(QStringLiteral("roll-link"))), isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(FileUtilities::fileIsDirectory(QUrl::fromLocalFile(path(QStringLiteral("roll")))));
    // The path names a real folder, but the scheme isn't a local file's, so nothing may be found.
    // The flag is still true from the calls above and must be reset.
    EXPECT_FALSE(FileUtilities::fileExists(QUrl(QStringLiteral("https://example.org") + path(QStringLiteral("roll"))), isDirectory));
    EXPECT_FALSE(isDirectory);
}

} // namespace
