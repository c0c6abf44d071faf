#include "InotifyService.h"

#include "StreamContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is asked of the kernel for each folder. Streams hear of
// close-after-write rather than of every write, so that copying one file
// yields one modification; every write (IN_MODIFY) only keeps the set of
// files being written, which a write's close takes them out of again.
constexpr std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

constexpr std::size_t readBufferSize = 64 * 1024;

// How often folders that are gone are looked for; only they are, so the cost
// stays one stat() each per interval, whatever the number of folders watched.
constexpr std::chrono::milliseconds missingRootInterval{1000};
// The shortest time between two reads of the kernel's events. A program
// writing a file in many small pieces (exiftool rewriting a scan) makes an
// event of each write; read this seldom, the kernel folds a file's
// consecutive writes into one event instead of waking the thread for each,
// and a burst of events (a roll's write makes a few for each scan) is read
// a few files at a time rather than one event at a time.
constexpr std::chrono::milliseconds readInterval{10};

StreamEventFlag flagsFor(std::uint32_t mask)
{
    StreamEventFlag flags;
    if (mask & IN_CREATE)
        flags |= StreamEventFlag::itemCreated;
    if (mask & IN_DELETE)
        flags |= StreamEventFlag::itemRemoved;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
        flags |= StreamEventFlag::itemRenamed;
    if (mask & IN_CLOSE_WRITE)
        flags |= StreamEventFlag::itemModified;
    if (mask & IN_ATTRIB)
        flags |= StreamEventFlag::itemInodeMetaMod;
    flags |= (mask & IN_ISDIR) ? StreamEventFlag::itemIsDir : StreamEventFlag::itemIsFile;
    return flags;
}

// Walks the kernel records in `raw`, calling `visit(header, name)` for each.
// Records are copied out because a byte array gives no alignment promise.
template <typename Visit>
void forEachRecord(const QByteArray& raw, Visit visit)
{
    qsizetype offset = 0;
    while (offset + qsizetype(sizeof(inotify_event)) <= raw.size()) {
        inotify_event header;
        std::memcpy(&header, raw.constData() + offset, sizeof header);
        const char* name = raw.constData() + offset + sizeof header;
        offset += qsizetype(sizeof header) + header.len;
        if (offset > raw.size())
            return;
        visit(header, header.len ? QFile::decodeName(QByteArray(name, qsizetype(strnlen(name, header.len)))) : QString());
    }
}

QByteArray kernelRecord(int descriptor, std::uint32_t mask)
{
    inotify_event header{};
    header.wd = descriptor;
    header.mask = mask;
    return QByteArray(reinterpret_cast<const char*>(&header), sizeof header);
}

// A file just made by opening it, as a program that writes it makes it: not a
// link to a file that was there before, which nothing opened for writing.
bool isNewlyOpenedFile(const QString& path)
{
    struct stat status {};
    // Already gone or renamed: the events that follow settle it.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return true;
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// Why the kernel refused a descriptor or a watch, for the user; empty where
// it did not refuse but the folder could not be read.
QString refusalText(int error)
{
    switch (error) {
    case EMFILE:
        return QStringLiteral("every inotify instance the system allows this user is taken "
                              "(fs.inotify.max_user_instances)");
    case ENOSPC:
        return QStringLiteral("every inotify watch the system allows this user is taken "
                              "(fs.inotify.max_user_watches)");
    case ENOMEM:
    case ENFILE:
        return QString::fromLocal8Bit(std::strerror(error));
    default:
        return {};
    }
}

bool endsWithMoveFrom(const QByteArray& raw)
{
    bool last = false;
    forEachRecord(raw, [&](const inotify_event& header, const QString&) { last = header.mask & IN_MOVED_FROM; });
    return last;
}

} // namespace

InotifyService* InotifyService::instance()
{
    static InotifyService service;
    return service.m_wakeDescriptor >= 0 ? &service : nullptr;
}

InotifyService::InotifyService()
{
    m_wakeDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::lock_guard lock(m_mutex);
    openDescriptor();
}

InotifyService::~InotifyService()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_delivered.notify_all();
        wake();
        m_thread.join();
    }
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void InotifyService::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wakeDescriptor, &one, sizeof one);
}

bool InotifyService::openDescriptor()
{
    if (m_descriptor >= 0)
        return true;
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        m_refusal = errno;
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

int InotifyService::addWatch(const QString& path, std::uint32_t mask)
{
    if (!openDescriptor())
        return -1;
    if (m_refuseWatches) {
        m_refusal = ENOSPC;
        return -1;
    }
    const int descriptor = inotify_add_watch(m_descriptor, QFile::encodeName(path).constData(), mask);
    if (descriptor < 0)
        m_refusal = errno;
    return descriptor;
}

InotifyService::Started InotifyService::addStream(
    const std::shared_ptr<StreamContext>& context, const QStringList& roots, bool reportRootChanges)
{
    Started started;
    {
        std::lock_guard lock(m_mutex);
        if (!m_threadStarted) {
            m_threadStarted = true;
            m_thread = std::thread([this] { run(); });
        }
        m_streams.insert(context.get(), Stream{context, roots, reportRootChanges, {}, {}});
        for (const QString& root : roots) {
            m_refusal = 0;
            started.complete = watchTree(context.get(), root, true, nullptr) && started.complete;
            if (isWatched(context.get(), root))
                continue;
            markMissing(context.get(), root, false);
            if (started.refusal.isEmpty() && QFileInfo(root).isDir())
                started.refusal = refusalText(m_refusal);
        }
    }
    // The event thread may be waiting with no time limit: it must start
    // looking for the missing folders, or read a descriptor opened just now.
    wake();
    return started;
}

void InotifyService::removeStream(StreamContext* context)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_streams.constFind(context);
    if (found == m_streams.constEnd())
        return;
    const QSet<int> descriptors = found->descriptors;
    m_missingRootCount -= found->missingRoots.size();
    for (int descriptor : descriptors)
        unwatch(context, descriptor);
    m_streams.remove(context);
}

void InotifyService::injectForTesting(QByteArray raw)
{
    {
        std::lock_guard lock(m_mutex);
        m_injected.append(std::move(raw));
        if (!m_threadStarted) {
            m_threadStarted = true;
            m_thread = std::thread([this] { run(); });
        }
    }
    wake();
}

std::uint64_t InotifyService::deliverPending()
{
    std::unique_lock lock(m_mutex);
    if (!m_threadStarted || std::this_thread::get_id() == m_thread.get_id())
        return m_nextEventId.load();
    const std::uint64_t request = ++m_deliveryRequested;
    wake();
    m_delivered.wait(lock, [&] { return m_deliveryServed >= request || m_quit; });
    return m_nextEventId.load();
}

void InotifyService::refuseWatchesForTesting(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseWatches = refuse;
}

QByteArray InotifyService::queueOverflowRecord()
{
    return kernelRecord(-1, IN_Q_OVERFLOW);
}

void InotifyService::injectUnmountForTesting(const QString& folder)
{
    // As the kernel reports an unmount: each watch on the file system says
    // so and is then removed.
    QByteArray raw;
    {
        std::lock_guard lock(m_mutex);
        const QString below = folder + u'/';
        for (auto watch = m_watches.cbegin(); watch != m_watches.cend(); ++watch) {
            const QList<QString> paths = watch->pathByStream.values();
            if (std::any_of(paths.begin(), paths.end(),
                    [&](const QString& path) { return path == folder || path.startsWith(below); }))
                raw += kernelRecord(watch.key(), IN_UNMOUNT) + kernelRecord(watch.key(), IN_IGNORED);
        }
    }
    injectForTesting(raw);
}

void InotifyService::run()
{
    pthread_setname_np(pthread_self(), "FSQueue");
    auto lastLook = std::chrono::steady_clock::now();
    auto lastRead = lastLook - readInterval;
    while (!m_quit) {
        bool looking = false;
        {
            std::lock_guard lock(m_mutex);
            looking = hasMissingRoots();
        }
        // Within readInterval of the last read the kernel's events wait, and
        // only a request to deliver (the wake descriptor) ends the wait early.
        // The inotify descriptor may be opened later than the thread starts
        // (the kernel refused it at first); poll passes over a negative one.
        const auto sinceRead = std::chrono::steady_clock::now() - lastRead;
        const bool resting = sinceRead < readInterval;
        int timeout = pollTimeout(looking);
        if (resting) {
            const int rest = int(std::chrono::ceil<std::chrono::milliseconds>(readInterval - sinceRead).count());
            timeout = timeout < 0 ? rest : std::min(timeout, rest);
        }
        pollfd descriptors[2] = {{resting ? -1 : m_descriptor.load(), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
        if (::poll(descriptors, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        m_beingWritten.lookAtDue();
        if (looking && std::chrono::steady_clock::now() - lastLook >= missingRootInterval) {
            lookForMissingRoots();
            lastLook = std::chrono::steady_clock::now();
        }
        if (descriptors[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto got = ::read(m_wakeDescriptor, &count, sizeof count);
            QList<QByteArray> injected;
            {
                std::lock_guard lock(m_mutex);
                injected.swap(m_injected);
            }
            for (const QByteArray& raw : injected)
                process(raw);
        }
        // Read once the wake-up is taken: an ask made after this wakes the
        // next poll, one made before it is served in this turn.
        std::uint64_t deliveryRequested = 0;
        {
            std::lock_guard lock(m_mutex);
            deliveryRequested = m_deliveryRequested;
        }
        if (descriptors[0].revents & POLLIN) {
            lastRead = std::chrono::steady_clock::now();
            const QByteArray raw = readAvailable(true);
            if (!raw.isEmpty())
                process(raw);
        }
        bool deliveryWanted = false;
        {
            std::lock_guard lock(m_mutex);
            deliveryWanted = deliveryRequested > m_deliveryServed;
        }
        if (!deliveryWanted)
            continue;
        // Whatever the kernel queued before the request is read now, all of it.
        for (QByteArray raw = readAvailable(true); !raw.isEmpty(); raw = readAvailable(true))
            process(raw);
        {
            std::lock_guard lock(m_mutex);
            m_deliveryServed = deliveryRequested;
        }
        m_delivered.notify_all();
    }
}

int InotifyService::pollTimeout(bool lookingForRoots) const
{
    std::optional<std::chrono::milliseconds> timeout;
    if (lookingForRoots)
        timeout = missingRootInterval;
    if (const auto nextLook = m_beingWritten.nextLook()) {
        // Rounded up, so that the look is due when the wait ends.
        const auto untilLook = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(*nextLook - FilesBeingWritten::Clock::now(), FilesBeingWritten::Clock::duration::zero()));
        timeout = std::min(timeout.value_or(untilLook), untilLook);
    }
    return timeout ? int(timeout->count()) : -1;
}

QByteArray InotifyService::readAvailable(bool waitBriefly)
{
    alignas(inotify_event) char buffer[readBufferSize];
    QByteArray raw;
    if (m_descriptor < 0)
        return raw;
    ssize_t got = ::read(m_descriptor, buffer, sizeof buffer);
    if (got <= 0)
        return raw;
    raw.append(buffer, got);
    // The kernel queues the two halves of a move one after the other, but a
    // read can fall between them. Waiting a moment for the second half keeps
    // both in one group, so readers can pair them.
    while (waitBriefly && endsWithMoveFrom(raw)) {
        pollfd descriptor{m_descriptor, POLLIN, 0};
        if (::poll(&descriptor, 1, 10) <= 0)
            break;
        got = ::read(m_descriptor, buffer, sizeof buffer);
        if (got <= 0)
            break;
        raw.append(buffer, got);
    }
    return raw;
}

void InotifyService::process(const QByteArray& raw)
{
    Deliveries deliveries;
    // Per stream, the folders that moved away in this read, by move cookie;
    // a folder whose other half does not follow has left the stream's tree.
    QHash<StreamContext*, QHash<std::uint32_t, QString>> folderMoves;
    // A folder that takes a place one moved away from (the same one moved
    // straight back, or another) is watched after the one that left is
    // unwatched, never before: unwatching by path at the end of the read
    // would drop the newcomer's watches too.
    const auto leaveMovedAway = [this](QHash<std::uint32_t, QString>& moves, StreamContext* stream,
                                    const QString& place) {
        for (auto move = moves.begin(); move != moves.end();) {
            if (move.value() == place || move.value().startsWith(place + u'/')) {
                unwatchTree(stream, move.value());
                move = moves.erase(move);
            } else {
                ++move;
            }
        }
    };
    QSet<std::uint32_t> writingMoves;
    std::vector<std::pair<std::shared_ptr<StreamContext>, EventGroup>> groups;
    {
        std::lock_guard lock(m_mutex);
        forEachRecord(raw, [&](const inotify_event& header, const QString& name) {
            if (header.mask & IN_Q_OVERFLOW) {
                // Events were lost: every stream must look at its whole tree,
                // and folders made meanwhile have no watch yet. Files closed
                // meanwhile were not heard of closing.
                m_beingWritten.lookAtEverySoon();
                const std::uint64_t id = nextEventId();
                for (auto stream = m_streams.begin(); stream != m_streams.end(); ++stream) {
                    for (const QString& root : std::as_const(stream->roots)) {
                        deliveries[stream.key()].append(
                            FSEvent(root, StreamEventFlag::mustScanSubDirs | StreamEventFlag::kernelDropped, id));
                        watchTree(stream.key(), root, true, nullptr);
                    }
                }
                return;
            }
            const auto watch = m_watches.constFind(header.wd);
            if (watch == m_watches.constEnd())
                return;
            const QHash<StreamContext*, QString> users = watch->pathByStream;
            if (header.mask & IN_IGNORED) {
                for (auto user = users.begin(); user != users.end(); ++user)
                    m_streams[user.key()].descriptors.remove(header.wd);
                m_watches.remove(header.wd);
                return;
            }
            if (header.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                // A folder below a root is reported by its parent; only the
                // roots themselves need telling here.
                const std::uint64_t id = nextEventId();
                for (auto user = users.begin(); user != users.end(); ++user) {
                    const Stream& stream = m_streams[user.key()];
                    const bool isRoot = stream.roots.contains(user.value());
                    if (header.mask & IN_UNMOUNT)
                        deliveries[user.key()].append(FSEvent(user.value(), StreamEventFlag::unmount, id));
                    else if (isRoot && stream.reportRootChanges)
                        deliveries[user.key()].append(
                            FSEvent(user.value(), StreamEventFlag::rootChanged, id));
                    if (!isRoot)
                        continue;
                    // A moved root keeps its watch in the kernel, but nothing
                    // at the watched path changes any more; the root is
                    // looked for until it is there again.
                    unwatchTree(user.key(), user.value());
                    markMissing(user.key(), user.value(), header.mask & IN_UNMOUNT);
                }
                return;
            }
            if (name.isEmpty())
                return;
            if (!(header.mask & IN_ISDIR)) {
                QStringList paths;
                for (const QString& folder : users)
                    paths.append(folder + u'/' + name);
                paths.removeDuplicates();
                noteWriting(header.mask, header.cookie, paths, writingMoves);
                // Streams hear of a write once it is closed.
                if (header.mask & IN_MODIFY)
                    return;
            }
            const StreamEventFlag flags = flagsFor(header.mask);
            const std::uint32_t cookie = (header.mask & (IN_MOVED_FROM | IN_MOVED_TO)) ? header.cookie : 0;
            const std::uint64_t id = nextEventId();
            for (auto user = users.begin(); user != users.end(); ++user) {
                const QString path = user.value() + u'/' + name;
                deliveries[user.key()].append(FSEvent(path, flags, id, cookie));
                if (!(header.mask & IN_ISDIR))
                    continue;
                if (header.mask & IN_CREATE) {
                    leaveMovedAway(folderMoves[user.key()], user.key(), path);
                    watchTree(user.key(), path, false, &deliveries);
                } else if (header.mask & IN_MOVED_FROM) {
                    folderMoves[user.key()].insert(cookie, path);
                } else if (header.mask & IN_MOVED_TO) {
                    const QString from = folderMoves[user.key()].take(cookie);
                    leaveMovedAway(folderMoves[user.key()], user.key(), path);
                    if (from.isEmpty())
                        watchTree(user.key(), path, false, nullptr);
                    else
                        renameTree(user.key(), from, path);
                }
            }
        });
        for (auto moves = folderMoves.begin(); moves != folderMoves.end(); ++moves) {
            for (const QString& path : std::as_const(moves.value()))
                unwatchTree(moves.key(), path);
        }
        for (auto delivery = deliveries.begin(); delivery != deliveries.end(); ++delivery) {
            const auto stream = m_streams.constFind(delivery.key());
            if (stream != m_streams.constEnd() && !delivery->isEmpty())
                groups.emplace_back(stream->context, EventGroup(delivery.value()));
        }
    }
    // Outside the lock, so that a sink may stop or start streams.
    for (const auto& [context, group] : groups)
        context->deliver(group);
}

void InotifyService::noteWriting(std::uint32_t mask, std::uint32_t cookie, const QStringList& paths,
    QSet<std::uint32_t>& writingMoves)
{
    for (const QString& path : paths) {
        if (mask & IN_MODIFY) {
            m_beingWritten.add(path);
        } else if (mask & IN_CREATE) {
            if (isNewlyOpenedFile(path))
                m_beingWritten.add(path);
        } else if (mask & (IN_CLOSE_WRITE | IN_DELETE)) {
            m_beingWritten.take(path);
        } else if (mask & IN_MOVED_FROM) {
            if (m_beingWritten.take(path))
                writingMoves.insert(cookie);
        } else if (mask & IN_MOVED_TO) {
            // The program writing it goes on writing under the new name; a
            // file moved over one being written replaces it.
            if (writingMoves.contains(cookie))
                m_beingWritten.add(path);
            else
                m_beingWritten.take(path);
        }
    }
}

bool InotifyService::hasMissingRoots() const
{
    // Asked each time the event thread wakes, which each watch removed makes
    // it do: a count, so that closing many streams stays linear.
    return m_missingRootCount > 0;
}

void InotifyService::markMissing(StreamContext* stream, const QString& root, bool afterUnmount)
{
    Absence absence;
    struct stat status {};
    // What an unmount leaves at the path (the bare mount point) is not the
    // folder; only something else there (the file system mounted again) is.
    if (afterUnmount && ::stat(QFile::encodeName(root).constData(), &status) == 0) {
        absence.leftSomething = true;
        absence.device = status.st_dev;
        absence.inode = status.st_ino;
    }
    QHash<QString, Absence>& missing = m_streams[stream].missingRoots;
    if (!missing.contains(root))
        ++m_missingRootCount;
    missing.insert(root, absence);
}

void InotifyService::lookForMissingRoots()
{
    std::vector<std::pair<std::shared_ptr<StreamContext>, EventGroup>> groups;
    {
        std::lock_guard lock(m_mutex);
        // Until the kernel grants a descriptor, no folder can be watched.
        if (!openDescriptor())
            return;
        QList<std::pair<StreamContext*, QString>> returned;
        for (auto stream = m_streams.cbegin(); stream != m_streams.cend(); ++stream) {
            for (auto root = stream->missingRoots.cbegin(); root != stream->missingRoots.cend(); ++root) {
                struct stat status {};
                const QByteArray path = QFile::encodeName(root.key());
                if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
                    continue;
                if (root->leftSomething && status.st_dev == root->device && status.st_ino == root->inode)
                    continue;
                returned.append({stream.key(), root.key()});
            }
        }
        for (const auto& [context, root] : returned) {
            watchTree(context, root, true, nullptr);
            if (!isWatched(context, root))
                continue;
            Stream& stream = m_streams[context];
            m_missingRootCount -= stream.missingRoots.remove(root) ? 1 : 0;
            // Whatever changed meanwhile went unseen.
            StreamEventFlag flags = StreamEventFlag::mustScanSubDirs;
            if (stream.reportRootChanges)
                flags |= StreamEventFlag::rootChanged;
            groups.emplace_back(stream.context, EventGroup({FSEvent(root, flags, nextEventId())}));
        }
    }
    for (const auto& [context, group] : groups)
        context->deliver(group);
}

bool InotifyService::isWatched(StreamContext* stream, const QString& path) const
{
    const auto found = m_streams.constFind(stream);
    if (found == m_streams.constEnd())
        return false;
    return std::any_of(found->descriptors.cbegin(), found->descriptors.cend(), [&](int descriptor) {
        const auto watch = m_watches.constFind(descriptor);
        return watch != m_watches.constEnd() && watch->pathByStream.value(stream) == path;
    });
}

bool InotifyService::watchTree(StreamContext* stream, const QString& path, bool isRoot, Deliveries* createdInside)
{
    // Below the root, symbolic links are never followed: a link to another
    // tree would make its changes look like changes of this one.
    const std::uint32_t mask = watchMask | (isRoot ? 0 : IN_DONT_FOLLOW);
    const int descriptor = addWatch(path, mask);
    if (descriptor < 0)
        return false;
    m_watches[descriptor].pathByStream.insert(stream, path);
    m_streams[stream].descriptors.insert(descriptor);

    bool complete = true;
    // A folder that has just been made may already hold entries made before
    // its watch existed; they are reported as created so that none is missed.
    QDir::Filters filter = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    filter |= createdInside ? QDir::AllEntries : (QDir::Dirs | QDir::NoSymLinks);
    const QFileInfoList entries = QDir(path).entryInfoList(filter, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString entryPath = path + u'/' + entry.fileName();
        const bool isFolder = entry.isDir() && !entry.isSymLink();
        if (createdInside) {
            const StreamEventFlag kind = isFolder ? StreamEventFlag::itemIsDir : StreamEventFlag::itemIsFile;
            (*createdInside)[stream].append(FSEvent(entryPath, StreamEventFlag::itemCreated | kind, nextEventId()));
        }
        if (isFolder)
            complete = watchTree(stream, entryPath, false, createdInside) && complete;
    }
    return complete;
}

void InotifyService::unwatch(StreamContext* stream, int descriptor)
{
    m_streams[stream].descriptors.remove(descriptor);
    const auto watch = m_watches.find(descriptor);
    if (watch == m_watches.end())
        return;
    const QString path = watch->pathByStream.take(stream);
    // Nothing would take its files out of the set once no stream watches
    // the folder under that path.
    if (!watch->pathByStream.values().contains(path))
        m_beingWritten.forgetInside(path);
    if (watch->pathByStream.isEmpty()) {
        inotify_rm_watch(m_descriptor, descriptor);
        m_watches.erase(watch);
    }
}

void InotifyService::unwatchTree(StreamContext* stream, const QString& path)
{
    const QString below = path + u'/';
    const QSet<int> descriptors = m_streams[stream].descriptors;
    for (int descriptor : descriptors) {
        const QString watched = m_watches.value(descriptor).pathByStream.value(stream);
        if (watched == path || watched.startsWith(below))
            unwatch(stream, descriptor);
    }
}

void InotifyService::renameTree(StreamContext* stream, const QString& from, const QString& to)
{
    const QString below = from + u'/';
    for (int descriptor : std::as_const(m_streams[stream].descriptors)) {
        const auto watch = m_watches.find(descriptor);
        if (watch == m_watches.end())
            continue;
        QString& watched = watch->pathByStream[stream];
        if (watched == from)
            watched = to;
        else if (watched.startsWith(below))
            watched = to + watched.mid(from.size());
    }
    m_beingWritten.moveFolder(from, to);
}
