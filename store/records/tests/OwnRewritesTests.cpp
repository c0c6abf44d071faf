#include "OwnRewrites.h"

#include "WriteLeftovers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// exiftool's rewrite of a scan: its temporary file renamed over it.
void rewrite(const QString& scan)
{
    const QString temporary = WriteLeftovers::exiftoolTempFile(scan);
    writeFile(temporary, "rewritten scan");
    ASSERT_TRUE(QFile::remove(scan));
    ASSERT_TRUE(QFile::rename(temporary, scan));
}

class OwnRewritesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString scan(const QString& name) const { return folder.filePath(name); }
};

TEST_F(OwnRewritesTest, TheRenameThatEndsAnOwnRewriteIsClaimedOnce)
{
    const QString a = scan(QStringLiteral("a.jpg"));
    const QString b = scan(QStringLiteral("b.jpg"));
    writeFile(a, "scan a");
    writeFile(b, "scan b");
    const std::uint64_t write = OwnRewrites::newWrite();
    OwnRewrites::expect(write, {a, b});
    EXPECT_TRUE(OwnRewrites::isOwnTemporary(WriteLeftovers::exiftoolTempFile(a)));
    EXPECT_FALSE(OwnRewrites::isOwnTemporary(a));
    EXPECT_FALSE(OwnRewrites::isOwnTemporary(WriteLeftovers::exiftoolTempFile(scan(QStringLiteral("c.jpg")))));

    rewrite(a);
    OwnRewrites::written(a);
    std::uint64_t claimedFor = 0;
    EXPECT_TRUE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(a), a, &claimedFor));
    EXPECT_EQ(claimedFor, write);
    // Decided once: a second rename of the same names is anyone's.
    EXPECT_FALSE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(a), a, nullptr));
    EXPECT_FALSE(OwnRewrites::isOwnTemporary(WriteLeftovers::exiftoolTempFile(a)));

    // Heard of before the write returned (exiftool renames before it answers).
    EXPECT_TRUE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(b), b, nullptr));
}

TEST_F(OwnRewritesTest, OtherRenamesAndScansChangedSinceTheirWriteAreNotClaimed)
{
    const QString a = scan(QStringLiteral("a.jpg"));
    const QString b = scan(QStringLiteral("b.jpg"));
    const QString c = scan(QStringLiteral("c.jpg"));
    for (const QString& path : {a, b, c})
        writeFile(path, "scan");
    OwnRewrites::expect(OwnRewrites::newWrite(), {a, b, c});

    // Not from the scan's temporary file.
    EXPECT_FALSE(OwnRewrites::claim(scan(QStringLiteral("other.jpg")), a, nullptr));
    EXPECT_FALSE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(b), a, nullptr));

    // Written by another program after its write.
    rewrite(b);
    OwnRewrites::written(b);
    writeFile(b, "the scanner wrote it again, longer");
    EXPECT_FALSE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(b), b, nullptr));

    // Not written after all.
    OwnRewrites::abandoned(c);
    EXPECT_FALSE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(c), c, nullptr));

    // A scan no write expects.
    const QString d = scan(QStringLiteral("d.jpg"));
    writeFile(d, "scan");
    EXPECT_FALSE(OwnRewrites::claim(WriteLeftovers::exiftoolTempFile(d), d, nullptr));
}

} // namespace
