#include "StorageCoordinator.h"

#include "EventSequence.h"
#include "FileSystemStream.h"
#include "FileUtilities.h"
#include "OwnRewrites.h"
#include "StorageCoordinatorLog.h"
#include "StorageCoordinatorWorker.h"
#include "StoredPath.h"

Q_LOGGING_CATEGORY(lcStorageCoordinator, "RollkeepCore.StorageCoordinator")

std::unique_ptr<StorageCoordinator> StorageCoordinator::create(qint64 filmRoll, const QString& sourceFolder,
    DatabaseQueue& dbQueue)
{
    const QString folder = StoredPath::encode(sourceFolder);
    const QString watched = folder.endsWith(u'/') && folder.size() > 1 ? folder.chopped(1) : folder;
    // With the root's own removal or move reported, so that a folder that
    // goes away is told from one whose files were deleted.
    auto stream = FileSystemStream::create(
        {watched}, 0.0, StreamCreateFlags::standard | StreamCreateFlags::watchRoot);
    if (!stream) {
        qCCritical(lcStorageCoordinator, "Could not create a stream for %s!",
            qUtf8Printable(StoredPath::lastPathComponent(watched)));
        return nullptr;
    }
    auto worker = std::make_shared<StorageCoordinatorWorker>(filmRoll, watched, dbQueue);
    // The sink is installed before the stream can start, so that no change
    // after begin() is missed.
    worker->consume(stream->eventGroups());
    return std::unique_ptr<StorageCoordinator>(new StorageCoordinator(std::move(worker), std::move(stream)));
}

StorageCoordinator::StorageCoordinator(std::shared_ptr<StorageCoordinatorWorker> worker,
    std::unique_ptr<FileSystemStream> stream)
    : m_worker(std::move(worker)), m_stream(std::move(stream))
{
}

StorageCoordinator::~StorageCoordinator()
{
    stop();
    m_worker->shutDown();
}

qint64 StorageCoordinator::filmRoll() const
{
    return m_worker->filmRoll();
}

const QString& StorageCoordinator::sourceFolder() const
{
    return m_worker->sourceFolder();
}

void StorageCoordinator::begin()
{
    qCInfo(lcStorageCoordinator, "Beginning to monitor %s", qUtf8Printable(StoredPath::lastPathComponent(sourceFolder())));
    const bool watched = m_stream->start();
    // A missing folder is looked for by the stream, which says when it is
    // back; the roll keeps its photos meanwhile.
    if (!watched && !FileUtilities::fileIsDirectory(sourceFolder())) {
        m_worker->noteFolderGone();
        return;
    }
    if (!m_stream->refusal().isEmpty()) {
        // Listed and kept in step all the same, by reading it again.
        m_worker->noteUnwatched(m_stream->refusal());
    } else if (!watched) {
        qCWarning(lcStorageCoordinator, "Could not watch every folder below %s",
            qUtf8Printable(StoredPath::lastPathComponent(sourceFolder())));
    }
    // The stream reports only what changes from now on; what changed while
    // nothing watched (the application was not running) is taken in by
    // reading the folder once, after the watch began so that nothing falls
    // between the two.
    m_worker->catchUpLater();
}

void StorageCoordinator::stop()
{
    qCInfo(lcStorageCoordinator, "Stopping monitoring %s", qUtf8Printable(StoredPath::lastPathComponent(sourceFolder())));
    m_stream->stop();
}

void StorageCoordinator::onContentChanged(ContentChanged changed)
{
    m_contentEvents = m_stream->events();
    // Run by the sequence itself on the event thread after each event, so
    // the raw pointer is alive whenever it runs; a shared pointer held by
    // the sequence's own handler would keep it alive for ever. Only a path
    // is handed on here: the photo list's work stays with the worker.
    EventSequence<FSEvent>* events = m_contentEvents.get();
    events->setReadyHandler([events, changed = std::move(changed)] {
        while (const std::optional<FSEvent> event = events->tryNext()) {
            const StreamEventFlag flags = event->event;
            if (flags.contains(StreamEventFlag::mustScanSubDirs)) {
                changed(event->url, true);
                continue;
            }
            const StreamEventFlag contentChanges
                = StreamEventFlag::itemModified | StreamEventFlag::itemCreated | StreamEventFlag::itemRenamed;
            // The temporary file of a rewrite of Rollkeep's own shows no
            // picture; the rename over its scan is told of.
            if (!(flags & contentChanges).isEmpty() && !OwnRewrites::isOwnTemporary(event->url))
                changed(event->url, flags.contains(StreamEventFlag::itemIsDir));
        }
    });
}

void StorageCoordinator::onFolderChecked(std::function<void(bool away)> checked)
{
    m_worker->onFolderChecked(std::move(checked));
}

void StorageCoordinator::onLeftFromSubfolders(std::function<void(const QStringList& files)> left)
{
    m_worker->onLeftFromSubfolders(std::move(left));
}

void StorageCoordinator::onFolderMoved(FolderMoved moved)
{
    m_worker->onFolderMoved(std::move(moved));
}

void StorageCoordinator::onLiveUpdates(std::function<void(std::optional<QString> refusal)> changed)
{
    m_worker->onLiveUpdates(std::move(changed));
}

bool StorageCoordinator::mayLagBehind() const
{
    return m_worker->mayLagBehind();
}

void StorageCoordinator::readFolderLater()
{
    m_worker->catchUpLater();
}

std::function<bool(std::chrono::milliseconds)> StorageCoordinator::folderReader() const
{
    return [weak = std::weak_ptr<StorageCoordinatorWorker>(m_worker)](std::chrono::milliseconds limit) {
        const auto worker = weak.lock();
        return worker && worker->readFolderNow(limit);
    };
}

std::optional<QString> StorageCoordinator::awaitedMount() const
{
    return m_worker->awaitedMount();
}

void StorageCoordinator::handle(const FSEvent& event)
{
    m_worker->handle(event);
}

void StorageCoordinator::reconcile(const QString& url)
{
    m_worker->reconcile(url);
}

void StorageCoordinator::removeFile(const QString& url)
{
    m_worker->removeFile(url);
}

void StorageCoordinator::addFile(const QString& url)
{
    m_worker->addFile(url);
}
