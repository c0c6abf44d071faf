/*
 * Feeds terminal title reports into a pipe and checks which of them TerminalTitleReader passes to
 * its action. The fixture owns both ends of the pipe, and a test sends bytes, then runs the event
 * loop until the reader has reacted. What counts as one chunk depends on timing, so drained() has
 * to separate sends that must not be merged.
 */
#include "TerminalTitleReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Processes events between checks, since the reader can react only while the event loop runs. The
// last check counts a condition that came true just as the time ran out.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class TerminalTitleReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    }
    void TearDown() override
    {
        ::close(m_pipe[0]);
        if (m_pipe[1] >= 0)
            ::close(m_pipe[1]);
    }
    void send(const QByteArray& bytes) { ASSERT_EQ(::write(m_pipe[1], bytes.constData(), bytes.size()), bytes.size()); }
    // Whether the reader has taken everything sent so far, so that the next
    // send arrives as a chunk of its own.
    bool drained() const
    {
        int pending = 0;
        return ::ioctl(m_pipe[0], FIONREAD, &pending) == 0 && pending == 0;
    }
    void closeWriter()
    {
        ::close(m_pipe[1]);
        // Marks the end as closed, so that TearDown doesn't close the same number again, which
        // might by then belong to another file.
        m_pipe[1] = -1;
    }

    int m_pipe[2] = {-1, -1};
};

TEST_F(TerminalTitleReaderTest, CallsTheActionWithTheFirstReportOfEachChunk)
{
    QStringList titles;
    TerminalTitleReader reader(m_pipe[0], [&](const QString& title) { titles.append(title); });
    send("\033]2;Build\007");
    ASSERT_TRUE(waitUntil([&] { return titles.size() == 1 && drained(); }));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Build")});

    // Both reports go out in one write and arrive together, so only "First" is passed on.
    send("\033]1;First\007\033]2;Second\007");
    ASSERT_TRUE(waitUntil([&] { return titles.size() == 2; }));
    EXPECT_EQ(titles.last(), QStringLiteral("First"));
}

TEST_F(TerminalTitleReaderTest, PassesOverNoiseAndStopsAtTheEnd)
{
    QStringList titles;
    TerminalTitleReader reader(m_pipe[0], [&](const QString& title) { titles.append(title); });
    QSignalSpy finished(&reader, &TerminalTitleReader::finished);
    // The report after the two bad bytes is well formed, yet "Bad" must not appear: invalid UTF-8
    // spoils the whole chunk.
    send("\xff\xfe\033]2;Bad\007"); // not UTF-8
    ASSERT_TRUE(waitUntil([&] { return drained(); }));
    send("no report here");
    ASSERT_TRUE(waitUntil([&] { return drained(); }));
    send("\033]2;Last\007");
    ASSERT_TRUE(waitUntil([&] { return !titles.isEmpty(); }));
    closeWriter();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(reader.isReading());
    EXPECT_EQ(titles, QStringList{QStringLiteral("Last")});
    // Gives a second finished signal the chance to arrive before the count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(finished.size(), 1);
}

} // namespace
