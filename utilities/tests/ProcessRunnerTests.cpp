/*
 * Runs short shell scripts through ProcessRunner and checks what comes back in each case: a
 * ProcessOutput for exit status 0, a ProcessError that carries both streams for other endings, and
 * a ProcessStartError when the program can't be launched. The later tests drive the
 * TerminalUtilities functions for terminal size, decoded printing and pipe reading. Where printed
 * text matters, a CapturedStandardOutput is created before the call, so that the output lands in
 * it and can be read back with text().
 */
#include "CapturedStandardOutput.h"
#include "PosixError.h"
#include "ProcessRunner.h"
#include "TerminalUtilities.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString shell()
{
    return QStringLiteral("/bin/sh");
}

// The whole script travels as one argument after -c, so a process set up here has exactly two
// arguments however many words the script holds. The verbose test counts on that number.
void configure(QProcess& process, const char* script)
{
    process.setProgram(shell());
    process.setArguments({QStringLiteral("-c"), QString::fromUtf8(script)});
}

TEST(ProcessRunnerTest, ASuccessfulChildGivesItsStandardOutput)
{
    QProcess process;
    // printf adds no line break, so the response is exactly the two bytes "42" and can be read as
    // a number. The warning goes to standard error and must not turn up in the response of a
    // successful run.
    configure(process, "printf 42; echo warning >&2");
    const ProcessOutput output = ProcessRunner::run(process, false);
    EXPECT_EQ(output.terminationStatus, 0);
    EXPECT_EQ(output.response, QByteArray("42"));
    EXPECT_EQ(output.value<int>(), 42);
    EXPECT_EQ(output.value<double>(), 42.0);
    EXPECT_EQ(output.value<QString>(), QStringLiteral("42"));

    QProcess errorsOnly;
    configure(errorsOnly, "echo only errors >&2");
    EXPECT_TRUE(ProcessRunner::run(errorsOnly, false).response.isEmpty());
}

TEST(ProcessRunnerTest, ValueConvertsOnlyTheWholeResponse)
{
    // The trailing line break is part of the response, so this isn't a whole number and no value
    // comes back; nothing is trimmed first.
    EXPECT_EQ((ProcessOutput{0, "42\n"}.value<int>()), std::nullopt);
    EXPECT_EQ((ProcessOutput{0, "+7"}.value<qint64>()), 7);
    EXPECT_EQ((ProcessOutput{0, "-2.5"}.value<double>()), -2.5);
    EXPECT_EQ((ProcessOutput{0, ""}.value<int>()), std::nullopt);
    // 99999999999 is beyond 2147483647, the largest qint32, and gives no value instead of a
    // wrapped one.
    EXPECT_EQ((ProcessOutput{0, "99999999999"}.value<qint32>()), std::nullopt);
    // The byte 0xFF can't occur in UTF-8. responseString() puts the replacement character in its
    // place instead of failing.
    EXPECT_EQ((ProcessOutput{0, "a\xff"}.responseString()), QStringLiteral("a\uFFFD"));
}

TEST(ProcessRunnerTest, ANonZeroStatusThrowsWithBothStreams)
{
    QProcess process;
    configure(process, "echo partial; echo 'bad input' >&2; exit 3");
    try {
        ProcessRunner::run(process, false);
        // Reached only if run() returned normally. Without this line a missing exception would let
        // the test pass with no check made.
        FAIL() << "no error for status 3";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.terminationStatus(), 3);
        EXPECT_EQ(error.terminationReason(), ProcessError::TerminationReason::exit);
        EXPECT_EQ(error.description(), QStringLiteral("exited with status 3"));
        // The line break that echo writes is still there: neither stream is trimmed on its way
        // into the error.
        EXPECT_EQ(error.failureReason(), QStringLiteral("bad input\n"));
        EXPECT_EQ(error.stdOutString(), QStringLiteral("partial\n"));
        EXPECT_EQ(error.program(), shell());
    }
}

TEST(ProcessRunnerTest, ASignalledChildThrowsWithTheSignal)
{
    QProcess process;
    // The shell's printf turns \377 into the single byte 0xFF. $$ is the shell's own process id,
    // so the shell kills itself and ends by signal 9, not with an exit status.
    configure(process, "printf '\\377'; kill -9 $$");
    try {
        ProcessRunner::run(process, false);
        FAIL() << "no error for a killed child";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.terminationReason(), ProcessError::TerminationReason::uncaughtSignal);
        EXPECT_EQ(error.description(), QStringLiteral("exited with uncaught signal: 9"));
        EXPECT_EQ(error.stdOut(), QByteArray("\xff"));
        // Text from the error is decoded strictly: one invalid byte leaves no string at all, and
        // only stdOut() still gives the bytes. ProcessOutput::responseString() is lenient with the
        // same byte.
        EXPECT_EQ(error.stdOutString(), std::nullopt);
    }
}

// The script writes all of standard output before it starts on standard error. A runner that read
// the first stream to its end before touching the second would wait forever, because the shell
// keeps standard output open while it is blocked on a full error pipe.
TEST(ProcessRunnerTest, LargeOutputOnBothStreamsDoesNotDeadlock)
{
    QProcess process;
    // Four megabytes on each stream, far beyond what a pipe holds.
    configure(process, "head -c 4194304 /dev/zero | tr '\\0' o; head -c 4194304 /dev/zero | tr '\\0' e >&2; exit 1");
    try {
        ProcessRunner::run(process, false);
        FAIL() << "no error for status 1";
    } catch (const ProcessError& error) {
        // 4 * 1024 * 1024 = 4194304 bytes are expected from each stream. Status 1 is what makes
        // run() throw, and the error gives access to both.
        EXPECT_EQ(error.stdOut().size(), 4194304);
        EXPECT_EQ(error.stdErr().size(), 4194304);
        EXPECT_EQ(error.stdErr().count('e'), 4194304);
    }
}

TEST(ProcessRunnerTest, WorkingDirectoryAndVerboseLinesWithoutArguments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess process;
    // pwd -P prints the path with symbolic links resolved, hence the comparison with
    // canonicalPath() below. The second command does nothing but put a recognisable word among the
    // arguments.
    configure(process, "pwd -P; true secret-token");
    CapturedStandardOutput captured;
    const ProcessOutput output = ProcessRunner::run(process, folder.path(), true);
    const QByteArray printed = captured.text();
    EXPECT_EQ(output.responseString().trimmed(), QDir(folder.path()).canonicalPath());
    // Verbose mode prints the folder as it was given, then the program with only the number of its
    // arguments, here -c and the script. The child's own output goes to the response and not to
    // this text.
    EXPECT_EQ(printed, (folder.path() + QStringLiteral("\n/bin/sh (2 arguments)\n")).toUtf8());
    EXPECT_FALSE(printed.contains("secret-token"));

    QProcess unset;
    configure(unset, "pwd -P");
    CapturedStandardOutput capturedAgain;
    // With no folder given, the child runs in the current directory of the test process.
    const ProcessOutput here = ProcessRunner::run(unset, std::nullopt, true);
    EXPECT_TRUE(capturedAgain.text().startsWith("Working path not set\n"));
    EXPECT_EQ(here.responseString().trimmed(), QDir::current().canonicalPath());
}

TEST(ProcessRunnerTest, AMissingProgramIsAStartError)
{
    QProcess process;
    process.setProgram(QStringLiteral("/nonexistent/rollkeep-tool"));
    // No child ever ran, so there is no status or signal to report, and the error is of another
    // type than ProcessError.
    EXPECT_THROW(ProcessRunner::run(process, false), ProcessStartError);
}

TEST(TerminalUtilitiesTest, NoTerminalWhenOutputGoesToAFile)
{
    // While this object lives, standard output is not a terminal. The size is then unknown, and
    // the column and row functions return the fallback passed to them.
    CapturedStandardOutput captured;
    EXPECT_FALSE(TerminalUtilities::inTerminal());
    EXPECT_EQ(TerminalUtilities::terminalSize(), std::nullopt);
    EXPECT_EQ(TerminalUtilities::terminalColumns(80), 80);
    EXPECT_EQ(TerminalUtilities::terminalRows(24), 24);
}

TEST(TerminalUtilitiesTest, PrintsDecodedCodeUnits)
{
    CapturedStandardOutput captured;
    // 0xC3 0xA9 is the UTF-8 form of é, while 0xFF is invalid and prints as one replacement
    // character. Each printDecoding call also ends its text with a line break.
    const char8_t utf8[] = {u8'a', 0xC3, 0xA9, 0xFF};
    TerminalUtilities::printDecoding(std::span<const char8_t>(utf8));
    const char16_t utf16[] = {u'b', 0xD800}; // a lone surrogate
    TerminalUtilities::printDecoding(std::span<const char16_t>(utf16));
    // 0x110000 is one past U+10FFFF, the last Unicode code point, so it too becomes a replacement
    // character.
    const char32_t utf32[] = {U'\U0001F39E', 0x110000};
    TerminalUtilities::printDecoding(std::span<const char32_t>(utf32));
    EXPECT_EQ(QString::fromUtf8(captured.text()),
              QStringLiteral("a\u00E9\uFFFD\nb\uFFFD\n\U0001F39E\uFFFD\n"));
}

TEST(TerminalUtilitiesTest, ReadsAPipeToItsEnd)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    // Five bytes for "roll " and two for é make 7. Closing the write end afterwards lets the
    // reader see the end of the pipe; on this non-blocking pipe an open writer would give EAGAIN
    // once the bytes were taken.
    ASSERT_EQ(::write(ends[1], "roll \xC3\xA9", 7), 7);
    ::close(ends[1]);
    EXPECT_EQ(TerminalUtilities::readStringToEndOfFile(ends[0]), QStringLiteral("roll \u00E9"));
    ::close(ends[0]);

    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "\xff", 1), 1);
    ::close(ends[1]);
    CapturedStandardOutput captured;
    TerminalUtilities::printPipe(ends[0]);
    // Unlike printDecoding, printPipe prints nothing for bytes that aren't UTF-8, not even a
    // replacement character.
    EXPECT_TRUE(captured.text().isEmpty());
    ::close(ends[0]);

    // -1 is never an open descriptor, so reading from it fails, and the failure arrives as an
    // exception instead of an empty string.
    EXPECT_THROW(TerminalUtilities::readStringToEndOfFile(-1), PosixError);
}

} // namespace
