#pragma once

#include "EventSequence.h"
#include "FSEvent.h"
#include "StreamCreateFlags.h"

#include <QStringList>

#include <memory>

class StreamContext;

// Watches folders, each with everything below it, and hands every change on,
// one event at a time through `events` or one group per kernel read through
// `eventGroups`. All streams of the process share one inotify descriptor,
// read on one thread named "FSQueue"; the sinks are fed on that thread.
//
// A stream does nothing until `start()`; `stop()` ends it for good (a stopped
// stream is not started again). Destroying a running stream stops it; when
// `stop()` returns no event is being or will be delivered.
class FileSystemStream {
public:
    // Nothing when the folder list is empty or the event thread cannot be
    // made. `latency` is accepted for callers written against gathering
    // services; inotify reports changes as soon as they happen, so it changes
    // nothing. Of the flags only `watchRoot` matters: with it, the removal or
    // move of a watched folder itself is reported as `rootChanged`.
    //
    // A watched folder that is missing at the start, or goes away later
    // (deleted, moved, or its file system unmounted, which is reported as
    // `unmount` in any case), is looked for once a second. Once it is there
    // again it is watched anew and reported with `mustScanSubDirs` (and
    // `rootChanged` under `watchRoot`): what changed meanwhile went unseen.
    // After an unmount, the bare mount point left at the path does not count.
    // A folder that is there but that the kernel refuses to watch (the
    // user's inotify instances or watches are all taken: refusal()) is
    // looked for the same way, and reported so once the kernel grants it.
    static std::unique_ptr<FileSystemStream> create(const QStringList& urls, double latency, StreamCreateFlags flags);

    ~FileSystemStream();
    FileSystemStream(const FileSystemStream&) = delete;
    FileSystemStream& operator=(const FileSystemStream&) = delete;

    const QStringList& urls() const { return m_urls; }
    bool isRunning() const { return m_isRunning; }

    // Starts watching; does nothing when running or already stopped. False
    // when some folder could not be watched (it is missing or unreadable, or
    // the per-user limits are reached); the rest is watched all the same.
    bool start();
    void stop();
    // Why the kernel refused, at start(), to watch a folder that is there,
    // for the user; empty when it did not.
    const QString& refusal() const { return m_refusal; }

    // Hands every change the kernel has reported so far to the streams'
    // sinks and gives a number above the id of each of them: an event with
    // a lower id happened before the call. Waits for the event thread, so
    // it is not for a sink (which runs on that thread).
    static std::uint64_t deliverPending();
    // Each call makes a new sequence and makes it the stream's one sink of
    // that kind; the sequence it replaces is finished. A stopped stream
    // finishes its sequences; changes before the call are not in it.
    std::shared_ptr<EventSequence<EventGroup>> eventGroups();
    std::shared_ptr<EventSequence<FSEvent>> events();

    // True while `path`, a file in a running stream's folders, is being
    // written: the folders' events say it was made or had data written to
    // it, and has not been closed after writing since, and a look now finds
    // it not yet settled: a visible process holds it open for writing, or it
    // changed within FilesBeingWritten::settleTime (see FilesBeingWritten).
    // What happened before a stream watched the folder is not known. The
    // event thread may not yet have handled the latest events: a file closed
    // a moment ago may still count. Looks through /proc when the file is
    // marked, so it is not for the GUI thread.
    static bool isBeingWritten(const QString& path);
    // Marks `path`, a file in a running stream's folders, as being written
    // when a look outside the events (/proc) found a program writing it: a
    // folder that came back while a scanner still writes in it. The mark
    // ends as any other does.
    static void markBeingWritten(const QString& path);

    // Makes the event thread act as if the kernel had reported that its event
    // queue overflowed: every running stream receives `mustScanSubDirs` with
    // `kernelDropped` for each of its folders. Lowering the kernel's queue
    // size needs root, so tests take this way.
    static void injectQueueOverflowForTesting();
    // While set, the kernel is taken to refuse every new watch, as it does
    // once the user's watches are all taken (a limit far too high to reach
    // in a test).
    static void refuseWatchesForTesting(bool refuse);
    // Makes the event thread act as if the file system holding `folder` had
    // been unmounted (which needs root otherwise): every watch at or below it
    // reports `unmount` and ends, without the folder going anywhere.
    static void injectUnmountForTesting(const QString& folder);

private:
    FileSystemStream(QStringList urls, StreamCreateFlags flags);

    QStringList m_urls;
    StreamCreateFlags m_flags;
    std::shared_ptr<StreamContext> m_context;
    QString m_refusal;
    bool m_isRunning = false;
    bool m_wasStopped = false;
};
