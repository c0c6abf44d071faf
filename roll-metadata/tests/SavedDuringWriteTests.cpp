// Another program saves a scan after the roll's write looked at it: before
// exiftool begins with it, or while exiftool writes its copy. The save is
// kept, the scan is named, and its photo does not take the saved file's
// identity as if Rollkeep had written it.
//
// The real exiftool runs, through a stand-in that loads the shipped
// configuration and then stops at one scan, before it begins with it or
// once it has opened it, until the test has saved the scan.
#include "ExifToolError.h"
#include "FilmRollWriterFixture.h"
#include "PhotoIdentities.h"
#include "StoredPath.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The shipped configuration, then a stop at the file named by
// ROLLKEEP_TEST_STOP_AT: "before" it is looked at, or "opened" by exiftool.
constexpr char stoppingConfig[] = R"perl(
require $ENV{ROLLKEEP_TEST_SHIPPED_CONFIG};
{
    package StoppingStandIn;
    my $done;
    sub StopAt($) {
        my ($file) = @_;
        return unless $file eq $ENV{ROLLKEEP_TEST_STOP_AT};
        my $folder = $ENV{ROLLKEEP_TEST_SIGNALS};
        open(my $reached, '>', "$folder/reached") or die "cannot signal: $!";
        close($reached);
        select(undef, undef, undef, 0.005) until -e "$folder/go";
    }
    my $autoLoad = \&Image::ExifTool::DoAutoLoad;
    no warnings qw(redefine prototype);
    *Image::ExifTool::DoAutoLoad = sub (@) {
        unless ($done) {
            $done = 1;
            require 'Image/ExifTool/Writer.pl';
            RollkeepUnchanged::Install();
            my $writeInfo = \&Image::ExifTool::WriteInfo;
            *Image::ExifTool::WriteInfo = sub ($$;$$) {
                StopAt($_[1]) if $ENV{ROLLKEEP_TEST_STOP_WHEN} eq 'before' and not ref $_[1];
                return &$writeInfo(@_);
            };
            my $open = \&Image::ExifTool::Open;
            *Image::ExifTool::Open = sub ($*$;$) {
                my $opened = &$open(@_);
                StopAt($_[2]) if $ENV{ROLLKEEP_TEST_STOP_WHEN} eq 'opened' and not $_[3];
                return $opened;
            };
        }
        return &$autoLoad(@_);
    };
}
1;
)perl";

enum class When { beforeExiftoolBegins, whileExiftoolWrites };
enum class How { renamedOver, rewrittenInPlace };

struct Save {
    When when;
    How how;
    const char* name;

    friend void PrintTo(const Save& save, std::ostream* out) { *out << save.name; }
};

class SavedDuringWriteTest : public FilmRollWriterTest, public ::testing::WithParamInterface<Save> {
protected:
    void SetUp() override
    {
        FilmRollWriterTest::SetUp();
        ASSERT_TRUE(signals.isValid());
        config = signals.filePath(u"stopping.config"_s);
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stoppingConfig);
        file.close();
        standIn = signals.filePath(u"exiftool"_s);
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The bridge starts it as "-config <shipped> ...".
        script.write("#!/bin/sh\nshift\nROLLKEEP_TEST_SHIPPED_CONFIG=\"$1\"\nexport ROLLKEEP_TEST_SHIPPED_CONFIG\nshift\n"
                     "exec /usr/bin/exiftool -config '"
            + QFile::encodeName(config) + "' \"$@\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }

    void TearDown() override
    {
        for (const char* name : {"ROLLKEEP_TEST_STOP_AT", "ROLLKEEP_TEST_STOP_WHEN", "ROLLKEEP_TEST_SIGNALS"})
            qunsetenv(name);
        FilmRollWriterTest::TearDown();
    }

    std::optional<FileIdentity> storedIdentity(const QString& path)
    {
        return queue->read([&](Database& db) {
            const auto photo = PhotoIdentities::photoAt(db, rollID, StoredPath::encode(path));
            return photo ? photo->identity : std::nullopt;
        });
    }

    QTemporaryDir signals;
    QString config;
    QString standIn;
};

// The other program's new version: another picture.
QByteArray newVersion()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

void save(const QString& path, How how, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (how == How::renamedOver) {
        // As editors save: a new file renamed over the scan.
        const QByteArray temporary = native + ".editor-save";
        const int descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(descriptor);
        ASSERT_EQ(::rename(temporary.constData(), native.constData()), 0);
    } else {
        // The same file opened, emptied and written again.
        const int descriptor = ::open(native.constData(), O_WRONLY | O_TRUNC);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(descriptor);
    }
}

} // namespace

TEST_P(SavedDuringWriteTest, TheSaveIsKeptAndTheScanNamed)
{
    const Save test = GetParam();
    const QString first = scan(u"frame_01.jpg"_s);
    const QString saved = scan(u"frame_02.jpg"_s);
    const QString last = scan(u"frame_03.jpg"_s);
    const std::optional<FileIdentity> savedBefore = storedIdentity(saved);
    qputenv("ROLLKEEP_TEST_SIGNALS", QFile::encodeName(signals.path()));
    qputenv("ROLLKEEP_TEST_STOP_AT", QFile::encodeName(saved));
    qputenv("ROLLKEEP_TEST_STOP_WHEN", test.when == When::beforeExiftoolBegins ? "before" : "opened");

    FilmRollWriter writer(rollID, standIn);
    QFuture<void> write = writer.writeMetadata(*queue);
    // The three small scans go in one command, so the scan was looked at
    // with the first before exiftool reached it.
    const QString reached = signals.filePath(u"reached"_s);
    QDeadlineTimer deadline(120000);
    while (!QFileInfo::exists(reached) && !write.isFinished() && !deadline.hasExpired())
        QThread::msleep(2);
    ASSERT_TRUE(QFileInfo::exists(reached)) << "exiftool never reached the scan";
    const QByteArray bytes = newVersion();
    save(saved, test.how, bytes);
    QFile go(signals.filePath(u"go"_s));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();

    try {
        awaitFuture(write);
        FAIL() << "the write did not name the saved scan";
    } catch (const ExifToolError& error) {
        ASSERT_EQ(error.fileErrors().size(), 1) << qPrintable(error.message());
        EXPECT_EQ(error.fileErrors().first().file(), saved);
        EXPECT_EQ(error.fileErrors().first().cause(), FileError::Cause::changedMeanwhile)
            << qPrintable(error.message());
    }
    EXPECT_EQ(contents(saved), bytes) << "the other program's save was lost";
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(u", "_s));
    for (const QString& written : {first, last})
        EXPECT_EQ(number(readBack(written)[u"EXIF:FNumber"_s]), 8.0) << qPrintable(written);

    // Recorded on the catalogue's worker after the write: what is queued
    // after it runs after it.
    queue->writeAsync([](Database&) {}).waitForFinished();
    EXPECT_EQ(storedIdentity(saved), savedBefore) << "the saved file was recorded as the rewritten scan";
    // The rewritten scan is recorded with the fingerprint of its new contents.
    EXPECT_EQ(storedIdentity(first), FileIdentity::of(first)->withContentsOf(first));
}

INSTANTIATE_TEST_SUITE_P(Saves, SavedDuringWriteTest,
    ::testing::Values(Save{When::beforeExiftoolBegins, How::renamedOver, "RenamedOverBeforeExiftoolBegins"},
        Save{When::beforeExiftoolBegins, How::rewrittenInPlace, "RewrittenInPlaceBeforeExiftoolBegins"},
        Save{When::whileExiftoolWrites, How::renamedOver, "RenamedOverWhileExiftoolWrites"},
        Save{When::whileExiftoolWrites, How::rewrittenInPlace, "RewrittenInPlaceWhileExiftoolWrites"}),
    [](const ::testing::TestParamInfo<Save>& info) { return std::string(info.param.name); });
