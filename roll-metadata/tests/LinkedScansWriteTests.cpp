// Scans that are symbolic links (a "Selects" roll of links to frames of
// another roll) stay links: the frames they point to are written. A link
// whose frame cannot be written is left as it is and the frame named. A
// roll folder that is itself a link is written through.
#include "ExifToolError.h"
#include "FilmRollWriterFixture.h"
#include "ReadOnlyPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Frames go into "frames" and links into "selects", so a test can count or lock one folder apart
// from the other. frame() leaves its file out of the roll; link() adds the link's own path, which
// is how the writer comes to meet a link.
class LinkedScansTest : public FilmRollWriterTest {
protected:
    // Googletest runs this after a failed assertion or a skip too, before the fixture's members
    // are destroyed. In tests that lock nothing, readOnly is still empty here.
    void TearDown() override { ReadOnlyPath::undo(readOnly); }

    // A frame of another roll's folder, not in this roll.
    QString frame(const QString& name)
    {
        const QString path = folder.filePath(u"frames/"_s + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "JPEG"));
        backdate(path);
        return path;
    }

    // A scan of the roll that links to `target` as given (relative or not).
    QString link(const QString& name, const QString& target)
    {
        const QString path = folder.filePath(u"selects/"_s + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The target becomes the link's text unchanged, and the system resolves a relative one
        // from the link's folder: "../frames/frame_01.jpg" in "selects" leads to
        // "frames/frame_01.jpg".
        EXPECT_TRUE(QFile::link(target, path));
        addPhoto(path);
        return path;
    }

    // What the link holds, as made.
    static QByteArray linkText(const QString& path)
    {
        char text[4096];
        // QFileInfo would give an absolute target and hide a relative link turned absolute.
        // readlink adds no terminating zero, so the length must come from its result; a path that
        // is no link gives -1 and so an empty array.
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
        return length < 0 ? QByteArray() : QByteArray(text, length);
    }

    static double aperture(const QString& path) { return number(readBack(path)[u"EXIF:FNumber"_s]); }

    QString readOnly;
};

} // namespace

TEST_F(LinkedScansTest, ALinkStaysALinkAndTheFileItPointsToIsWritten)
{
    const QString first = frame(u"frame_01.jpg"_s);
    const QString second = frame(u"frame_02.jpg"_s);
    const QString relative = link(u"s1.jpg"_s, u"../frames/frame_01.jpg"_s);
    const QString absolute = link(u"s2.jpg"_s, second);
    const QString plain = scan(u"selects/s3.jpg"_s);

    FilmRollWriter writer(rollID);
    ASSERT_NO_THROW(awaitFuture(writer.writeMetadata(*queue)));

    for (const auto& [scan, target] :
         {std::pair{relative, u"../frames/frame_01.jpg"_s}, std::pair{absolute, second}}) {
        EXPECT_TRUE(QFileInfo(scan).isSymLink()) << qPrintable(scan) << " was replaced by a copy";
        EXPECT_EQ(linkText(scan), QFile::encodeName(target));
    }
    // The frames are read by their own paths, so the values must have reached the files behind the
    // links.
    for (const QString& written : {first, second, plain})
        EXPECT_EQ(aperture(written), 8.0) << qPrintable(written);
    EXPECT_TRUE(leftovers().isEmpty());
    for (const QString& inFolder : {u"frames"_s, u"selects"_s}) {
        // Hidden and System bring in dot files and broken links, so a stray file of either kind
        // upsets the count: two frames, and s1 to s3 in "selects".
        EXPECT_EQ(QDir(folder.filePath(inFolder)).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
                  inFolder == u"frames"_s ? 2 : 3);
    }
}

TEST_F(LinkedScansTest, ALinkWhoseFileCannotBeWrittenIsLeftAndTheFileNamed)
{
    const QString target = frame(u"frame_01.jpg"_s);
    const QString linked = link(u"s1.jpg"_s, target);
    // An ordinary scan beside the failing link shows that one failure does not keep the rest of
    // the roll from being written.
    const QString plain = scan(u"selects/s2.jpg"_s);
    const QByteArray before = contents(target);
    if (!ReadOnlyPath::make(folder.filePath(u"frames"_s), readOnly))
        GTEST_SKIP() << "running as root, and the folder cannot be made immutable here either";

    FilmRollWriter writer(rollID);
    try {
        awaitFuture(writer.writeMetadata(*queue));
        FAIL() << "the write did not name the file it could not write";
    } catch (const ExifToolError& error) {
        ASSERT_EQ(error.fileErrors().size(), 1) << qPrintable(error.message());
        // The error must give the frame's path in "frames", not the link's path in the roll.
        EXPECT_EQ(error.fileErrors().first().file(), target);
        EXPECT_EQ(error.fileErrors().first().cause(), FileError::Cause::folderNotWritable);
    }
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(contents(target), before);
    EXPECT_EQ(aperture(plain), 8.0);
}

TEST_F(LinkedScansTest, ARollFolderThatIsALinkIsWrittenThrough)
{
    frame(u"frame_01.jpg"_s);
    frame(u"frame_02.jpg"_s);
    const QString rollFolder = folder.filePath(u"roll"_s);
    ASSERT_TRUE(QFile::link(folder.filePath(u"frames"_s), rollFolder));
    const QStringList scans{rollFolder + u"/frame_01.jpg"_s, rollFolder + u"/frame_02.jpg"_s};
    // The photos carry paths through the linked folder, while the files themselves are ordinary.
    // isSymLink below looks at the last part of a path, so it is false for them.
    for (const QString& scan : scans)
        addPhoto(scan);

    FilmRollWriter writer(rollID);
    ASSERT_NO_THROW(awaitFuture(writer.writeMetadata(*queue)));
    EXPECT_TRUE(QFileInfo(rollFolder).isSymLink());
    for (const QString& scan : scans) {
        EXPECT_FALSE(QFileInfo(scan).isSymLink());
        EXPECT_EQ(aperture(scan), 8.0) << qPrintable(scan);
    }
    EXPECT_EQ(QDir(rollFolder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}
