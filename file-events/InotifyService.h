#pragma once

#include "FSEvent.h"
#include "FilesBeingWritten.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/types.h>

class StreamContext;

// The process's one inotify descriptor and the one thread ("FSQueue") that
// reads it. Streams register their folders here; a watch descriptor shared by
// several streams (two rolls on one folder, or nested folders) is kept until
// the last of them leaves. Each read from the descriptor is turned into one
// event group per stream concerned and handed to that stream's context.
//
// Where the kernel refuses the descriptor (the user's inotify instances are
// all taken) or a folder's watch (the user's watches are), the folder is
// looked for as a missing one is: once the kernel grants it, it is watched
// and reported as back.
class InotifyService {
public:
    // The process-wide service, or nullptr when the process cannot make the
    // event thread's wake-up descriptor.
    static InotifyService* instance();

    ~InotifyService();
    InotifyService(const InotifyService&) = delete;
    InotifyService& operator=(const InotifyService&) = delete;

    struct Started {
        // Every folder and everything below it is watched.
        bool complete = true;
        // Why the kernel refused to watch a root that is there (no inotify
        // instance or watch left for the user); empty when it did not.
        QString refusal;
    };
    // Watches every folder in `roots` with everything below it for `context`.
    // Not complete when some folder could not be watched (missing,
    // unreadable, or the kernel's per-user limits reached); the folders that
    // could be are watched.
    Started addStream(const std::shared_ptr<StreamContext>& context, const QStringList& roots, bool reportRootChanges);
    // Forgets the stream; watches no other stream uses are removed.
    void removeStream(StreamContext* context);

    // The files of the watched folders open for writing.
    FilesBeingWritten& beingWritten() { return m_beingWritten; }

    // Makes the event thread read everything the kernel has queued so far
    // and hand it to the streams, and waits for that; gives a number above
    // the id of every event handed on by then. An event with a lower id
    // happened before the call. Not for the event thread itself.
    std::uint64_t deliverPending();

    // While set, the kernel is taken to refuse every new watch as it does
    // once the user's watches are all taken; the real limit is far too high
    // to reach in a test.
    void refuseWatchesForTesting(bool refuse);

    // Hands `raw` (kernel event records) to the event thread, which treats it
    // exactly like a read from the descriptor.
    void injectForTesting(QByteArray raw);
    // One kernel record announcing that the kernel's queue overflowed.
    static QByteArray queueOverflowRecord();
    // Makes the event thread act as if the file system holding `folder` had
    // been unmounted: each watch at or below it reports the unmount and ends.
    void injectUnmountForTesting(const QString& folder);

private:
    InotifyService();

    struct Watch {
        // The folder's path as each stream using it knows it.
        QHash<StreamContext*, QString> pathByStream;
    };
    // What was at a root's path when the root went away: nothing, or the
    // item (such as an empty mount point) that does not count as its return.
    struct Absence {
        bool leftSomething = false;
        dev_t device = 0;
        ino_t inode = 0;
    };
    struct Stream {
        std::shared_ptr<StreamContext> context;
        QStringList roots;
        bool reportRootChanges = false;
        QSet<int> descriptors;
        QHash<QString, Absence> missingRoots;
    };
    using Deliveries = QHash<StreamContext*, QList<FSEvent>>;

    void run();
    void wake();
    // Opens the inotify descriptor if the kernel refused it so far; false
    // while it still does. Called with the lock held.
    bool openDescriptor();
    // inotify_add_watch, noting why the kernel refused it.
    int addWatch(const QString& path, std::uint32_t mask);
    // How long the event thread may wait for the descriptors (-1: no limit):
    // until the next look for missing folders or at the files being written.
    int pollTimeout(bool lookingForRoots) const;
    QByteArray readAvailable(bool waitBriefly);
    void process(const QByteArray& raw);
    // Keeps the set of files being written up to date with one record about
    // a file; `writingMoves` carries the cookies of files being written that
    // moved away in this read, so that their arrival keeps them in the set.
    void noteWriting(std::uint32_t mask, std::uint32_t cookie, const QStringList& paths,
        QSet<std::uint32_t>& writingMoves);
    // Watches the roots that have come back and tells their streams.
    void lookForMissingRoots();
    bool hasMissingRoots() const;
    void markMissing(StreamContext* stream, const QString& root, bool afterUnmount);
    bool isWatched(StreamContext* stream, const QString& path) const;
    bool watchTree(StreamContext* stream, const QString& path, bool isRoot, Deliveries* createdInside);
    void unwatch(StreamContext* stream, int descriptor);
    void unwatchTree(StreamContext* stream, const QString& path);
    void renameTree(StreamContext* stream, const QString& from, const QString& to);
    std::uint64_t nextEventId() { return m_nextEventId.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<int> m_descriptor = -1;
    int m_wakeDescriptor = -1;
    std::thread m_thread;
    std::atomic<bool> m_quit = false;
    std::atomic<std::uint64_t> m_nextEventId = 1;

    std::mutex m_mutex; // guards everything below
    bool m_threadStarted = false;
    QHash<int, Watch> m_watches;
    QHash<StreamContext*, Stream> m_streams;
    qsizetype m_missingRootCount = 0; // of every stream's missingRoots
    QList<QByteArray> m_injected;
    // Why the kernel last refused a descriptor or a watch (an errno value).
    int m_refusal = 0;
    bool m_refuseWatches = false;
    // Requests to deliver what the kernel holds, and those served so far.
    std::uint64_t m_deliveryRequested = 0;
    std::uint64_t m_deliveryServed = 0;
    std::condition_variable m_delivered;
    FilesBeingWritten m_beingWritten;
};
