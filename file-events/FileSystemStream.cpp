/*
 * Ties one stream's lifetime to the process-wide InotifyService: start() registers the stream's
 * StreamContext there, stop() withdraws it, and in between the event thread delivers to the sinks
 * that context was given. Paths are made absolute and cleaned first, because the service compares
 * and keys them as plain strings. The static calls go straight to the service and do nothing, or
 * answer false or 0, when there is none.
 */
#include "FileSystemStream.h"

#include "InotifyService.h"
#include "StreamContext.h"

#include <QDir>

std::unique_ptr<FileSystemStream> FileSystemStream::create(const QStringList& urls, double /*latency*/, StreamCreateFlags flags)
{
    // start() and stop() use the service without testing it, so no stream may exist without one.
    if (urls.isEmpty() || !InotifyService::instance())
        return nullptr;
    QStringList paths;
    for (const QString& url : urls)
        paths.append(QDir::cleanPath(QDir(url).absolutePath()));
    return std::unique_ptr<FileSystemStream>(new FileSystemStream(std::move(paths), flags));
}

FileSystemStream::FileSystemStream(QStringList urls, StreamCreateFlags flags)
    : m_urls(std::move(urls)), m_flags(flags), m_context(std::make_shared<StreamContext>())
{
}

FileSystemStream::~FileSystemStream()
{
    stop();
}

bool FileSystemStream::start()
{
    if (m_isRunning || m_wasStopped)
        return m_isRunning;
    // Stays set even when a folder could not be watched: the context is registered all the same
    // and stop() must remove it.
    m_isRunning = true;
    const InotifyService::Started started
        = InotifyService::instance()->addStream(m_context, m_urls, m_flags.contains(StreamCreateFlags::watchRoot));
    m_refusal = started.refusal;
    return started.complete;
}

void FileSystemStream::stop()
{
    // A stop() before the first start() returns here without setting m_wasStopped, so the stream
    // can still be started.
    if (!m_isRunning)
        return;
    m_isRunning = false;
    m_wasStopped = true;
    // Removal ends the gathering of changes, but the event thread may still hold the context with
    // a group gathered earlier; end() follows for that reason.
    InotifyService::instance()->removeStream(m_context.get());
    m_context->end();
}

std::shared_ptr<EventSequence<EventGroup>> FileSystemStream::eventGroups()
{
    auto sequence = std::make_shared<EventSequence<EventGroup>>();
    m_context->setGroupSink(sequence);
    return sequence;
}

std::shared_ptr<EventSequence<FSEvent>> FileSystemStream::events()
{
    auto sequence = std::make_shared<EventSequence<FSEvent>>();
    m_context->setEventSink(sequence);
    return sequence;
}

bool FileSystemStream::isBeingWritten(const QString& path)
{
    InotifyService* service = InotifyService::instance();
    return service && service->beingWritten().isBeingWritten(QDir::cleanPath(QDir(path).absolutePath()));
}

void FileSystemStream::markBeingWritten(const QString& path)
{
    if (InotifyService* service = InotifyService::instance())
        service->beingWritten().add(QDir::cleanPath(QDir(path).absolutePath()));
}

std::uint64_t FileSystemStream::deliverPending()
{
    InotifyService* service = InotifyService::instance();
    return service ? service->deliverPending() : 0;
}

void FileSystemStream::refuseWatchesForTesting(bool refuse)
{
    if (InotifyService* service = InotifyService::instance())
        service->refuseWatchesForTesting(refuse);
}

void FileSystemStream::injectQueueOverflowForTesting()
{
    if (InotifyService* service = InotifyService::instance())
        service->injectForTesting(InotifyService::queueOverflowRecord());
}

void FileSystemStream::injectUnmountForTesting(const QString& folder)
{
    if (InotifyService* service = InotifyService::instance())
        service->injectUnmountForTesting(QDir::cleanPath(QDir(folder).absolutePath()));
}
