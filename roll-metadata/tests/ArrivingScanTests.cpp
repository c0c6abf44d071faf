// A roll's write and the scans another program is still writing: a copy
// from a slow card, a scanner saving straight into the roll's folder, a scan
// cut short. The program writing is a process of its own (ScanWriterHelper),
// which writes the bytes of a source file in pieces; every scan it writes
// must end byte for byte as it wrote it.
#include "ExifToolError.h"
#include "FileSystemStream.h"
#include "FilmRollWriterFixture.h"
#include "LogCapture.h"
#include "ScanReadiness.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(10);
    return done();
}

// Noise does not compress, so the JPEG is as large as a real scan's pieces
// need it to be.
QByteArray noiseJpeg(QSize size, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random->generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The helper process writing one scan.
class ScanWriter {
public:
    ScanWriter(const QString& source, const QString& target, bool append = false)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SCAN_WRITER_HELPER),
            {source, target, append ? u"append"_s : u"new"_s});
        EXPECT_TRUE(m_process.waitForStarted(30000));
    }
    ~ScanWriter()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    // Sends a command without waiting ("stream").
    void send(const QByteArray& command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(30000);
    }
    // Sends a command and waits for the helper's answer.
    bool command(const QByteArray& command, const QByteArray& answer = "ok")
    {
        send(command);
        QDeadlineTimer deadline(60000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        return m_process.readLine().trimmed() == answer;
    }
    // Writes the rest of the source, closes the scan and ends.
    bool finish()
    {
        return command("rest") && command("close", "closed") && m_process.waitForFinished(30000)
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

class ArrivingScanTest : public FilmRollWriterTest {
protected:
    void SetUp() override
    {
        FilmRollWriterTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(sources.path()));
        // About 1.5 MB: streamed at 256 bytes every 10 ms, a minute's worth.
        source = sources.filePath(u"source.jpg"_s);
        writeBytes(source, noiseJpeg(QSize(1400, 1000)));
        others = {scan(u"a.jpg"_s), scan(u"b.jpg"_s)};
        arriving = folder.filePath(u"arriving.jpg"_s);
        addPhoto(arriving);
    }

    // Writes the roll, which must fail; gives the files the failure names.
    // Each of them is named as still being written.
    QStringList leftAloneBy(FilmRollWriter& writer)
    {
        QStringList named;
        try {
            awaitFuture(writer.writeMetadata(*queue));
            ADD_FAILURE() << "the write said nothing of the scan being written";
        } catch (const ExifToolError& error) {
            for (const FileError& fileError : error.fileErrors()) {
                named.append(fileError.file());
                EXPECT_EQ(fileError.cause(), FileError::Cause::beingWritten) << qPrintable(error.message());
            }
            EXPECT_TRUE(error.message().contains(u"error: "_s + ScanReadiness::beingWrittenMessage + u" - "_s + arriving))
                << qPrintable(error.message());
        }
        return named;
    }

    void expectOthersWritten()
    {
        for (const QString& path : std::as_const(others))
            EXPECT_EQ(readBack(path)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(path);
    }

    QTemporaryDir sources;
    QString source;
    QStringList others;
    QString arriving;
};

} // namespace

TEST_F(ArrivingScanTest, AScanAProgramHasOpenInAWatchedFolderIsLeftAloneUntilItIsComplete)
{
    auto watch = FileSystemStream::create({folder.path()}, 0.0, StreamCreateFlags::standard);
    ASSERT_TRUE(watch && watch->start());
    ScanWriter program(source, arriving);
    ASSERT_TRUE(program.command("piece 400000"));
    ASSERT_TRUE(waitUntil([&] { return FileSystemStream::isBeingWritten(arriving); }));
    // The program pauses for longer than a write waits for a scan changed a
    // moment ago: only the open file tells that it is not complete.
    ASSERT_TRUE(waitUntil([&] {
        return QFileInfo(arriving).lastModified().msecsTo(QDateTime::currentDateTime())
            > ScanReadiness::settleTime.count() + 200;
    }));

    FilmRollWriter writer(rollID);
    EXPECT_EQ(leftAloneBy(writer), QStringList{arriving});
    expectOthersWritten();
    EXPECT_EQ(writer.progress()->completedUnitCount(), 3);
    EXPECT_EQ(contents(arriving), contents(source).left(400000));

    ASSERT_TRUE(program.finish());
    EXPECT_EQ(contents(arriving), contents(source));
    // Complete, it is written by the next write.
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_EQ(readBack(arriving)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

TEST_F(ArrivingScanTest, AScanStillChangingInAFolderNobodyWatchesIsLeftAlone)
{
    ScanWriter program(source, arriving);
    ASSERT_TRUE(program.command("piece 1000"));
    program.send("stream");

    FilmRollWriter writer(rollID);
    EXPECT_EQ(leftAloneBy(writer), QStringList{arriving});
    expectOthersWritten();

    ASSERT_TRUE(program.finish());
    EXPECT_EQ(contents(arriving), contents(source));
}

TEST_F(ArrivingScanTest, AScanThatChangesAfterTheWriteBeganIsLeftAlone)
{
    // Scans before it in the roll's order that exiftool takes a while over.
    QStringList tiffs;
    for (int i = 1; i <= 4; ++i)
        tiffs.append(scan(u"%1.tif"_s.arg(i), QSize(1600, 1200)));
    writeBytes(arriving, noiseJpeg(QSize(300, 200)));
    backdate(arriving);
    const QString extra = sources.filePath(u"extra"_s);
    writeBytes(extra, QByteArray(5000, 'x'));
    FilmRollWriter writer(rollID);

    QFuture<void> write;
    QString temp;
    pid_t exiftool = 0;
    for (int attempt = 0; attempt < 20 && exiftool == 0; ++attempt) {
        write = writer.writeMetadata(*queue);
        // Caught in the first batch (three of these scans fill it): the
        // scans after them go in a batch looked at once the test has
        // changed them, whatever the machine's load.
        exiftool = stopExiftoolMidFile(::getpid(), tiffs.first(3), temp, [&] { return !write.isFinished(); });
        if (exiftool == 0)
            awaitFuture(write);
    }
    ASSERT_GT(exiftool, 0) << "the write was not caught in the middle";
    const auto resume = qScopeGuard([exiftool] { ::kill(exiftool, SIGCONT); });
    // While exiftool is busy with an earlier scan, a program adds to this
    // one and is done before exiftool comes to it.
    const QByteArray before = contents(arriving);
    {
        ScanWriter program(extra, arriving, true);
        ASSERT_TRUE(program.finish());
    }
    ::kill(exiftool, SIGCONT);

    try {
        awaitFuture(write);
        ADD_FAILURE() << "the changed scan was written";
    } catch (const ExifToolError& error) {
        ASSERT_EQ(error.fileErrors().size(), 1) << qPrintable(error.message());
        EXPECT_EQ(error.fileErrors().first().file(), arriving);
        EXPECT_EQ(error.fileErrors().first().cause(), FileError::Cause::beingWritten);
    }
    EXPECT_EQ(contents(arriving), before + contents(extra));
    for (const QString& path : tiffs)
        EXPECT_EQ(readBack(path)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(path);
}

// exiftool writes a JPEG cut short in its picture data as if it were whole
// (it copies what follows the metadata as it is, with or without
// -ignoreMinorErrors), and refuses one cut in its header; neither is handed
// to it. A JPEG with data after its end is whole.
TEST_F(ArrivingScanTest, AJpegWhoseEndIsMissingIsLeftAloneAndOneWithDataAfterItsEndIsWritten)
{
    const QByteArray baseline = noiseJpeg(QSize(600, 400));
    const QByteArray progressive = noiseJpeg(QSize(600, 400), true);
    const QByteArray trailer("trailing data that is no part of the picture");
    // A stray byte between two segments, which the decoder passes over.
    QByteArray stray = baseline;
    stray.insert(stray.indexOf("\xFF\xC0"), '\x20');
    struct Case {
        QString name;
        QByteArray bytes;
        std::optional<FileError::Cause> leftAlone;
    };
    const QList<Case> cases = {
        {u"cut in its picture.jpg"_s, baseline.left(baseline.size() * 6 / 10), FileError::Cause::incomplete},
        {u"cut in its header.jpg"_s, baseline.left(300), FileError::Cause::incomplete},
        {u"progressive, cut.jpg"_s, progressive.left(progressive.size() * 7 / 10), FileError::Cause::incomplete},
        {u"stray byte before its frame, cut.jpg"_s, stray.left(stray.size() * 6 / 10), FileError::Cause::incomplete},
        {u"data after its end.jpg"_s, baseline + trailer, std::nullopt},
        {u"progressive, data after its end.jpg"_s, progressive + trailer, std::nullopt},
    };
    for (const Case& row : cases) {
        writeBytes(folder.filePath(row.name), row.bytes);
        backdate(folder.filePath(row.name));
        addPhoto(folder.filePath(row.name));
    }
    writeBytes(arriving, baseline);
    backdate(arriving);

    FilmRollWriter writer(rollID);
    QHash<QString, FileError::Cause> named;
    try {
        awaitFuture(writer.writeMetadata(*queue));
        ADD_FAILURE() << "the write said nothing of the scans cut short";
    } catch (const ExifToolError& error) {
        for (const FileError& fileError : error.fileErrors())
            named.insert(QFileInfo(fileError.file()).fileName(), fileError.cause());
    }
    for (const Case& row : cases) {
        SCOPED_TRACE(qPrintable(row.name));
        const QString path = folder.filePath(row.name);
        if (row.leftAlone) {
            EXPECT_EQ(named.value(row.name, FileError::Cause::other), *row.leftAlone);
            EXPECT_EQ(contents(path), row.bytes);
        } else {
            EXPECT_FALSE(named.contains(row.name));
            EXPECT_EQ(readBack(path)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
        }
    }
    EXPECT_EQ(named.size(), 4);
    expectOthersWritten();
    EXPECT_EQ(readBack(arriving)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

TEST_F(ArrivingScanTest, AScanChangedAMomentAgoIsWrittenOnceItHasSettled)
{
    writeBytes(arriving, noiseJpeg(QSize(300, 200)));
    FilmRollWriter writer(rollID);
    {
        const LogCapture log;
        awaitFuture(writer.writeMetadata(*queue));
        EXPECT_FALSE(log.captured(QtInfoMsg).filter(u"for 1 scans changed a moment ago"_s).isEmpty());
    }
    EXPECT_EQ(readBack(arriving)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    expectOthersWritten();

    // What the writer wrote itself a moment ago is settled.
    const LogCapture log;
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_TRUE(log.captured(QtInfoMsg).filter(u"changed a moment ago"_s).isEmpty());
}

// Scans deleted before the write began and made again while exiftool is
// busy with earlier ones are looked at as carefully as the others: one a
// program still holds open (and has not changed for longer than a write
// waits for), one cut short, and one whole and settled, which alone is
// written.
TEST_F(ArrivingScanTest, AScanDeletedAndMadeAgainDuringAWriteIsLookedAtBeforeExiftoolTakesIt)
{
    auto watch = FileSystemStream::create({folder.path()}, 0.0, StreamCreateFlags::standard);
    ASSERT_TRUE(watch && watch->start());
    QStringList tiffs;
    for (int i = 1; i <= 4; ++i)
        tiffs.append(scan(u"%1.tif"_s.arg(i), QSize(1600, 1200)));
    const QByteArray picture = noiseJpeg(QSize(300, 200));
    const QString whole = scan(u"again whole.jpg"_s);
    const QString cut = scan(u"again cut.jpg"_s);
    ASSERT_TRUE(QFile::remove(whole) && QFile::remove(cut));
    ASSERT_FALSE(QFileInfo::exists(arriving));
    FilmRollWriter writer(rollID);

    QFuture<void> write;
    QString temp;
    pid_t exiftool = 0;
    for (int attempt = 0; attempt < 20 && exiftool == 0; ++attempt) {
        write = writer.writeMetadata(*queue);
        // Caught in the first batch (three of these scans fill it): the
        // scans after them go in a batch looked at once the test has
        // changed them, whatever the machine's load.
        exiftool = stopExiftoolMidFile(::getpid(), tiffs.first(3), temp, [&] { return !write.isFinished(); });
        if (exiftool == 0) {
            try {
                awaitFuture(write);
            } catch (const ExifToolError&) {
                // The scans not there are named; the write is tried again.
            }
        }
    }
    ASSERT_GT(exiftool, 0) << "the write was not caught in the middle";
    const auto resume = qScopeGuard([exiftool] { ::kill(exiftool, SIGCONT); });
    writeBytes(whole, picture);
    backdate(whole);
    writeBytes(cut, picture.left(picture.size() / 2));
    backdate(cut);
    ScanWriter program(source, arriving);
    ASSERT_TRUE(program.command("piece 400000"));
    ASSERT_TRUE(waitUntil([&] { return FileSystemStream::isBeingWritten(arriving); }));
    ASSERT_TRUE(waitUntil([&] {
        return QFileInfo(arriving).lastModified().msecsTo(QDateTime::currentDateTime())
            > ScanReadiness::settleTime.count() + 200;
    }));
    ::kill(exiftool, SIGCONT);

    QHash<QString, FileError::Cause> named;
    try {
        awaitFuture(write);
        ADD_FAILURE() << "the write said nothing of the scans made again";
    } catch (const ExifToolError& error) {
        for (const FileError& fileError : error.fileErrors())
            named.insert(fileError.file(), fileError.cause());
    }
    const QHash<QString, FileError::Cause> expected = {
        {arriving, FileError::Cause::beingWritten}, {cut, FileError::Cause::incomplete}};
    EXPECT_EQ(named, expected);
    EXPECT_EQ(contents(cut), picture.left(picture.size() / 2));
    EXPECT_EQ(readBack(whole)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    ASSERT_TRUE(program.finish());
    EXPECT_EQ(contents(arriving), contents(source));
    expectOthersWritten();
}

// A program saves the scan as an unnamed file in the watched folder, links
// it under its name once written (O_TMPFILE, then linkat through
// /proc/self/fd) and closes it: no event tells of its closing under that
// name, and the write takes it all the same once it has settled.
TEST_F(ArrivingScanTest, AScanSavedWithoutANameAndThenLinkedIsWrittenOnceItsProgramClosedIt)
{
    auto watch = FileSystemStream::create({folder.path()}, 0.0, StreamCreateFlags::standard);
    ASSERT_TRUE(watch && watch->start());
    const int descriptor = ::open(QFile::encodeName(folder.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (descriptor < 0)
        GTEST_SKIP() << "This file system makes no unnamed files (O_TMPFILE): " << std::strerror(errno);
    const QByteArray picture = noiseJpeg(QSize(300, 200));
    ASSERT_EQ(::write(descriptor, picture.constData(), size_t(picture.size())), picture.size());
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(descriptor);
    ASSERT_EQ(::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, QFile::encodeName(arriving).constData(),
                  AT_SYMLINK_FOLLOW),
        0)
        << std::strerror(errno);
    ASSERT_TRUE(waitUntil([&] { return FileSystemStream::isBeingWritten(arriving); }));
    ::close(descriptor);

    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_EQ(readBack(arriving)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    expectOthersWritten();
}
