// The "being written" marks against lost events and files saved without a
// name: a mark ends once no process holds its file open for writing and the
// file has settled, and never while a process still writes it.
#include "FileSystemStream.h"
#include "FilesBeingWritten.h"
#include "FilesOpenForWriting.h"
#include "InotifyService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Waits, with a generous limit for a loaded machine, for `condition`.
bool becomes(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired())
        std::this_thread::sleep_for(10ms);
    return condition();
}

FileKey keyOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

bool heldForWriting(const QString& path)
{
    const std::optional<QSet<FileKey>> open = FilesOpenForWriting::among({keyOf(path)});
    EXPECT_TRUE(open.has_value());
    return open && open->contains(keyOf(path));
}

int queuedEventLimit()
{
    QFile limit(u"/proc/sys/fs/inotify/max_queued_events"_s);
    return limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 16384;
}

class WritingMarksTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        root = temporary.path() + u"/Roll"_s;
        ASSERT_TRUE(QDir().mkpath(root));
        stream = FileSystemStream::create({root}, 0.0, StreamCreateFlags::standard);
        ASSERT_TRUE(stream);
        groups = stream->eventGroups();
        ASSERT_TRUE(stream->start());
    }

    QString inRoot(const QString& name) const { return root + u'/' + name; }

    QTemporaryDir temporary;
    QString root;
    std::unique_ptr<FileSystemStream> stream;
    std::shared_ptr<EventSequence<EventGroup>> groups;
};

} // namespace

TEST(FilesOpenForWriting, FindsTheFilesHeldOpenForWritingByTheirDescriptorsFlags)
{
    QTemporaryDir temporary;
    const QString path = temporary.filePath(u"scan.tif"_s);
    QFile made(path);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("scan");
    made.close();
    const struct {
        const char* name;
        int flags; // -1: no descriptor at all
        bool held;
    } cases[] = {
        {"not open", -1, false},
        {"open for reading", O_RDONLY, false},
        {"open write-only", O_WRONLY, true},
        {"open read-write", O_RDWR, true},
        {"open for appending", O_WRONLY | O_APPEND, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const int descriptor = test.flags < 0 ? -1 : ::open(QFile::encodeName(path).constData(), test.flags | O_CLOEXEC);
        if (test.flags >= 0) {
            ASSERT_GE(descriptor, 0);
        }
        EXPECT_EQ(heldForWriting(path), test.held);
        if (descriptor >= 0)
            ::close(descriptor);
    }
    EXPECT_FALSE(heldForWriting(path));
}

// A program that saves a scan as an unnamed file and links it under its
// name once written (O_TMPFILE, then linkat through /proc/self/fd) is never
// heard of closing it under that name: the scan is being written while the
// program holds it, and not for good.
TEST_F(WritingMarksTest, AScanSavedWithoutANameIsBeingWrittenOnlyWhileItsProgramHoldsIt)
{
    const int descriptor = ::open(QFile::encodeName(root).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (descriptor < 0)
        GTEST_SKIP() << "This file system makes no unnamed files (O_TMPFILE): " << std::strerror(errno);
    const QByteArray bytes(64 * 1024, 's');
    ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
    const QString path = inRoot(u"scan.tif"_s);
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(descriptor);
    ASSERT_EQ(::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW), 0)
        << std::strerror(errno);
    // Still written after it has its name.
    ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
    ASSERT_TRUE(becomes([&] { return FileSystemStream::isBeingWritten(path); }));
    EXPECT_TRUE(heldForWriting(path));

    ::close(descriptor);
    EXPECT_FALSE(heldForWriting(path));
    EXPECT_TRUE(becomes([&] { return !FileSystemStream::isBeingWritten(path); }));
    // Not before it has settled.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
    EXPECT_GE(std::chrono::system_clock::now() - modified, FilesBeingWritten::settleTime);
}

// The event thread stalls (as on a machine too busy to run it) while far
// more files appear than the kernel queues events for, and then ten scans
// are closed: the queue overflows, and their closing is never heard of.
// Once the thread runs again, the ten marks end as the scans settle, found
// by the thread's own looks; a scan still held open stays marked.
TEST_F(WritingMarksTest, MarksOfScansClosedWhileEventsWereLostEndOnceTheScansHaveSettled)
{
    QList<std::shared_ptr<QFile>> closing;
    for (int index = 0; index < 10; ++index) {
        auto scan = std::make_shared<QFile>(inRoot(u"scan %1.tif"_s.arg(index)));
        ASSERT_TRUE(scan->open(QIODevice::WriteOnly));
        scan->write(QByteArray(4096, 'x'));
        ASSERT_TRUE(scan->flush());
        closing.append(scan);
    }
    QFile open(inRoot(u"still open.tif"_s));
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.write(QByteArray(4096, 'x'));
    ASSERT_TRUE(open.flush());
    ASSERT_TRUE(becomes([&] {
        return std::all_of(closing.begin(), closing.end(),
                   [](const auto& scan) { return FileSystemStream::isBeingWritten(scan->fileName()); })
            && FileSystemStream::isBeingWritten(open.fileName());
    }));

    // The stream's sink holds the event thread until it is let go. What it
    // shares with the test outlives the test, as the sink may be called
    // until the stream has stopped.
    struct Stall {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = true;
        bool held = false;
        bool lost = false;
        void letGo()
        {
            std::lock_guard lock(mutex);
            holding = false;
            changed.notify_all();
        }
    };
    const auto stall = std::make_shared<Stall>();
    groups->setReadyHandler([stall, sequence = std::weak_ptr(groups)] {
        std::unique_lock lock(stall->mutex);
        if (const auto sink = sequence.lock()) {
            while (auto group = sink->tryNext()) {
                for (const FSEvent& event : group->events)
                    stall->lost = stall->lost || event.event.contains(StreamEventFlag::kernelDropped);
            }
        }
        stall->changed.notify_all();
        if (!stall->holding)
            return;
        stall->held = true;
        stall->changed.wait(lock, [&] { return !stall->holding; });
    });
    // Whatever fails below, the event thread is let go.
    const auto release = qScopeGuard([stall] { stall->letGo(); });
    {
        QFile trigger(inRoot(u"trigger"_s));
        ASSERT_TRUE(trigger.open(QIODevice::WriteOnly));
    }
    {
        std::unique_lock lock(stall->mutex);
        ASSERT_TRUE(stall->changed.wait_for(lock, 60s, [&] { return stall->held; }));
    }

    // Each file made and closed is two events.
    const int others = std::max(20000, queuedEventLimit() + 1000);
    for (int index = 0; index < others; ++index) {
        const int made = ::open(QFile::encodeName(inRoot(u"other %1"_s.arg(index))).constData(),
            O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(made, 0);
        ::close(made);
    }
    for (const auto& scan : closing)
        scan->close();
    stall->letGo();

    {
        std::unique_lock lock(stall->mutex);
        ASSERT_TRUE(stall->changed.wait_for(lock, 60s, [&] { return stall->lost; }))
            << "the kernel's queue did not overflow";
    }
    // Only the event thread's looks end the marks here: asking
    // isBeingWritten() would look itself.
    const FilesBeingWritten& marks = InotifyService::instance()->beingWritten();
    EXPECT_TRUE(becomes([&] {
        return std::none_of(closing.begin(), closing.end(),
            [&](const auto& scan) { return marks.contains(scan->fileName()); });
    }));
    EXPECT_TRUE(FileSystemStream::isBeingWritten(open.fileName()));
}
