// The fingerprint of a file's contents that tells look-alike scans apart on
// volumes without stable inodes: what it reads, what it refuses, and when
// an identity takes one.
#include "ContentFingerprint.h"
#include "FileIdentity.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class ContentFingerprintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString write(const QString& name, const QByteArray& contents)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        return path;
    }

    // The fingerprint of the file as it is now.
    std::optional<qint64> fingerprintOf(const QString& path)
    {
        const std::optional<FileIdentity> identity = FileIdentity::of(path);
        return identity ? ContentFingerprint::of(path, identity->size, identity->modified) : std::nullopt;
    }

    QTemporaryDir folder;
};

// 300 KB of bytes that differ along the file.
QByteArray scanBytes()
{
    QByteArray bytes(300 * 1024, Qt::Uninitialized);
    for (qsizetype index = 0; index < bytes.size(); ++index)
        bytes[index] = char((index * 7919) >> 3);
    return bytes;
}

QByteArray changedAt(QByteArray bytes, qsizetype index)
{
    bytes[index] = char(bytes[index] ^ 0x5a);
    return bytes;
}

TEST_F(ContentFingerprintTest, ReadsTheSizeAndTheFirstAndLast64KBOnly)
{
    const QByteArray scan = scanBytes();
    const std::optional<qint64> original = fingerprintOf(write(u"scan.tif"_s, scan));
    ASSERT_TRUE(original.has_value());
    EXPECT_EQ(fingerprintOf(write(u"copy.tif"_s, scan)), original);
    EXPECT_NE(fingerprintOf(write(u"first.tif"_s, changedAt(scan, 0))), original);
    EXPECT_NE(fingerprintOf(write(u"last.tif"_s, changedAt(scan, scan.size() - 1))), original);
    EXPECT_NE(fingerprintOf(write(u"shorter.tif"_s, scan.chopped(1))), original);
    EXPECT_EQ(fingerprintOf(write(u"middle.tif"_s, changedAt(scan, 150 * 1024))), original)
        << "the middle of a large file is not read";
    // A file shorter than both ends is read once, whole.
    const std::optional<qint64> small = fingerprintOf(write(u"small.jpg"_s, "small"_ba));
    ASSERT_TRUE(small.has_value());
    EXPECT_NE(fingerprintOf(write(u"small2.jpg"_s, "smalL"_ba)), small);
    EXPECT_TRUE(fingerprintOf(write(u"empty.jpg"_s, {})).has_value());
}

// Catalogues hold the fingerprints of their scans: a file must keep giving
// the value it gave when it was recorded. These are the first 8 bytes (as a
// little-endian number) of the SHA-256 of the size (8 bytes, little-endian),
// the first 64 KB and the last 64 KB, as computed by another program.
TEST_F(ContentFingerprintTest, GivesTheValuesCataloguesHoldAlready)
{
    const QByteArray scan = scanBytes();
    EXPECT_EQ(fingerprintOf(write(u"scan.tif"_s, scan)), Q_INT64_C(2512397384586815906));
    EXPECT_EQ(fingerprintOf(write(u"ends-overlap.tif"_s, scan.first(100 * 1024))), Q_INT64_C(-6902207801023148926))
        << "a file between 64 and 128 KB: its end read from where its start ends";
    EXPECT_EQ(fingerprintOf(write(u"small.jpg"_s, "small"_ba)), Q_INT64_C(7929816393771998488));
}

TEST_F(ContentFingerprintTest, GivesNoneForAFileThatIsGoneChangedOrNoRegularFile)
{
    const QString path = write(u"scan.tif"_s, scanBytes());
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    ASSERT_TRUE(identity.has_value());
    EXPECT_FALSE(ContentFingerprint::of(path, identity->size + 1, identity->modified)) << "another size";
    EXPECT_FALSE(ContentFingerprint::of(path, identity->size, identity->modified + 1)) << "another time";
    EXPECT_FALSE(ContentFingerprint::of(folder.filePath(u"gone.tif"_s), identity->size, identity->modified));
    EXPECT_FALSE(ContentFingerprint::of(folder.path(), 0, 0)) << "a folder";
    // A FIFO under a scan's name: no writer ever comes, and the read must
    // not wait for one.
    const QString fifo = folder.filePath(u"fifo.jpg"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ContentFingerprint::of(fifo, 0, 0));
}

// An identity takes the fingerprint of its file's contents on every volume,
// read from the file it is the identity of; none where that file is gone.
TEST_F(ContentFingerprintTest, AnIdentityTakesItsFilesFingerprintOnEveryVolume)
{
    const QString path = write(u"scan.tif"_s, scanBytes());
    const std::optional<FileIdentity> onDisk = FileIdentity::of(path);
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_FALSE(onDisk->fingerprint) << "never read by a look at the file";
    EXPECT_EQ(onDisk->withContentsOf(path).fingerprint, fingerprintOf(path));
    FileIdentity onStick = *onDisk;
    onStick.stable = false;
    onStick.device = onStick.inode = onStick.born = 0;
    EXPECT_EQ(onStick.withContentsOf(path).fingerprint, fingerprintOf(path));
    EXPECT_FALSE(onStick.withContentsOf(folder.filePath(u"gone.tif"_s)).fingerprint);
}

} // namespace
