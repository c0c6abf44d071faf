// An exiftool that stops answering in the middle of a roll's write (a hung
// process, a network disk gone away): the progress says so, the user may
// stop the write, and after a bound the process is ended; every scan left
// unwritten is named, and the next write starts a new exiftool. An
// interrupted write (Rollkeep quits) ends the same way and logs each scan.
//
// The stand-in is stuck the first time it runs and the real exiftool after.
#include "ExifToolError.h"
#include "FilmRollWriterFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

enum class Ending { silenceBound, userStops, applicationQuits };

struct Case {
    Ending ending;
    const char* name;

    friend void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }
};

class StuckExiftoolTest : public FilmRollWriterTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        FilmRollWriterTest::SetUp();
        ASSERT_TRUE(bin.isValid());
        standIn = bin.filePath(u"exiftool"_s);
        const QByteArray stuckOnce = QFile::encodeName(bin.filePath(u"stuck-once"_s));
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "if [ ! -e '" + stuckOnce + "' ]; then\n"
                     "  : > '" + stuckOnce + "'\n"
                     "  trap 'exit 130' INT\n"
                     // Reads its commands and never answers.
                     "  while :; do read -r line || sleep 0.1; done\n"
                     "fi\n"
                     "exec /usr/bin/exiftool \"$@\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
        for (const QString& name : {u"frame_01.jpg"_s, u"frame_02.jpg"_s, u"frame_03.jpg"_s})
            scans.append(scan(name));
    }

    QTemporaryDir bin;
    QString standIn;
    QStringList scans;
};

QStringList filesOf(const QList<FileError>& errors, FileError::Cause cause)
{
    QStringList files;
    for (const FileError& error : errors) {
        if (error.cause() == cause)
            files.append(error.file());
    }
    return files;
}

} // namespace

TEST_P(StuckExiftoolTest, TheWriteSaysSoEndsAndNamesEveryScan)
{
    const Ending ending = GetParam().ending;
    // Short bounds for the test; the end is out of reach where the user or
    // the application ends the write first.
    const ExiftoolAnswerBounds bounds{std::chrono::milliseconds(300),
        ending == Ending::silenceBound ? std::chrono::milliseconds(2000) : std::chrono::minutes(10)};
    FilmRollWriter writer(rollID, standIn, FilmRollWriter::defaultIdleTime, bounds);
    std::atomic<bool> saidNotAnswering = false;
    QObject::connect(writer.progress().get(), &ExiftoolProgress::changed, writer.progress().get(),
        [&, progress = writer.progress().get()] {
            if (!progress->isAnswering())
                saidNotAnswering = true;
        }, Qt::DirectConnection);
    LogCapture log;

    QFuture<void> write = writer.writeMetadata(*queue);
    QDeadlineTimer deadline(120000);
    while (!saidNotAnswering && !write.isFinished() && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(saidNotAnswering) << "the progress never said exiftool was not answering";
    if (ending == Ending::userStops)
        writer.stop();
    else if (ending == Ending::applicationQuits)
        writer.interrupt();

    const FileError::Cause cause
        = ending == Ending::silenceBound ? FileError::Cause::notAnswering : FileError::Cause::stopped;
    try {
        awaitFuture(write);
        FAIL() << "the write ended without naming its scans";
    } catch (const ExifToolError& error) {
        EXPECT_EQ(filesOf(error.fileErrors(), cause), scans) << qPrintable(error.message());
        EXPECT_EQ(error.fileErrors().size(), scans.size()) << qPrintable(error.message());
    }
    EXPECT_TRUE(writer.progress()->isAnswering());
    EXPECT_TRUE(leftovers().isEmpty());

    if (ending == Ending::applicationQuits) {
        // What it left unwritten is in the log, scan by scan.
        const QStringList warnings = log.captured(QtWarningMsg);
        for (const QString& scan : std::as_const(scans)) {
            EXPECT_TRUE(warnings.filter(u"Left unwritten as Rollkeep quits: "_s + scan).size() == 1)
                << qPrintable(warnings.join(u'\n'));
        }
        return;
    }
    // The next write has an exiftool of its own, which answers.
    ASSERT_NO_THROW(awaitFuture(writer.writeMetadata(*queue)));
    for (const QString& scan : std::as_const(scans))
        EXPECT_EQ(number(readBack(scan)[u"EXIF:FNumber"_s]), 8.0) << qPrintable(scan);
}

INSTANTIATE_TEST_SUITE_P(Endings, StuckExiftoolTest,
    ::testing::Values(Case{Ending::silenceBound, "AfterTheSilenceBound"}, Case{Ending::userStops, "TheUserStops"},
        Case{Ending::applicationQuits, "TheApplicationQuits"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
