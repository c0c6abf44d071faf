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
class InotifyService {
public:
    // The process-wide service, or nullptr when the kernel refused an inotify
    // descriptor.
    static InotifyService* instance();

    ~InotifyService();
    InotifyService(const InotifyService&) = delete;
    InotifyService& operator=(const InotifyService&) = delete;

    // Watches every folder in `roots` with everything below it for `context`.
    // False when some folder could not be watched (missing, unreadable, or the
    // per-user watch limit reached); the folders that could be are watched.
    bool addStream(const std::shared_ptr<StreamContext>& context, const QStringList& roots, bool reportRootChanges);
    // Forgets the stream; watches no other stream uses are removed.
    void removeStream(StreamContext* context);

    // The files of the watched folders open for writing.
    FilesBeingWritten& beingWritten() { return m_beingWritten; }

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

    int m_descriptor = -1;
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
    FilesBeingWritten m_beingWritten;
};
