/*
 * Runs exiftool commands for callers on any thread by handing them to an ExiftoolSession that
 * lives on a thread of its own. A command becomes a Pending with a promise; post() queues it to
 * the session and returns the future at once, and the reply or an exception arrives through that
 * future. Calls wait in that thread's event queue, which keeps their order and leaves the running
 * session to one thread. The session is moved there before the thread starts and deleted before it
 * is told to quit.
 */
#include "AsyncExiftool.h"

#include "ExiftoolBridgeLog.h"
#include "ExiftoolLocator.h"
#include "ExiftoolSession.h"

#include <QPromise>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Gives a future that has already finished with the error, so a caller meets it in the same place
// as a failure from the process.
template <typename T>
QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

} // namespace

AsyncExiftool::AsyncExiftool(const std::optional<QString>& exiftoolLocation,
                             const std::optional<QString>& configLocation, QObject* parent)
    : QObject(parent), m_configLocation(configLocation)
{
    const ExiftoolLocator::Result located = ExiftoolLocator::locate(exiftoolLocation);
    m_exiftoolLocation = located.location;
    if (exiftoolLocation)
        qCDebug(lcAsyncExiftool, "Using Exiftool at %s", qUtf8Printable(m_exiftoolLocation));
    else if (located.found())
        qCDebug(lcAsyncExiftool, "Found Exiftool at %s", qUtf8Printable(m_exiftoolLocation));
    else
        qCWarning(lcAsyncExiftool, "exiftool wasn't found at %s",
                  qUtf8Printable(located.searched.join(u", "_s)));

    m_thread = new QThread;
    m_thread->setObjectName(u"AsyncExiftool"_s);
    // The session gets no parent, because Qt does not move an object that has one to another
    // thread.
    m_session = new ExiftoolSession(m_exiftoolLocation, located.searched.join(u", "_s), m_configLocation);
    m_session->moveToThread(m_thread);
    // A direct connection passes the signal on from the bridge's thread; the automatic kind would
    // queue it to the thread this object belongs to.
    connect(m_session, &ExiftoolSession::answeringChanged, this, &AsyncExiftool::answeringChanged,
            Qt::DirectConnection);
    m_thread->start();
}

AsyncExiftool::~AsyncExiftool()
{
    ExiftoolSession* session = m_session;
    // The session is deleted on its own thread while the event loop still runs; the blocking call
    // holds quit() back until that is done.
    auto shutdown = [session] { delete session; };
    if (QThread::currentThread() == m_thread)
        shutdown();
    else
        QMetaObject::invokeMethod(session, shutdown, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

namespace {

QFuture<QByteArray> post(ExiftoolSession* session, ExiftoolSession::Pending pending)
{
    // The promise sits behind a shared pointer because QPromise cannot be copied, and pending is
    // copied into the lambda below.
    pending.promise = std::make_shared<QPromise<QByteArray>>();
    pending.promise->start();
    QFuture<QByteArray> future = pending.promise->future();
    QMetaObject::invokeMethod(
        session, [session, pending] { session->enqueue(pending); }, Qt::QueuedConnection);
    return future;
}

} // namespace

QFuture<void> AsyncExiftool::startExiftool()
{
    ExiftoolSession::Pending pending;
    pending.kind = ExiftoolSession::Kind::start;
    // The continuation drops the reply bytes. If the start fails it is skipped, and the exception
    // passes on to the returned future.
    return post(m_session, std::move(pending)).then([](const QByteArray&) {});
}

QFuture<void> AsyncExiftool::stopExiftool()
{
    qCDebug(lcAsyncExiftool, "Stopping exiftool");
    ExiftoolSession::Pending pending;
    pending.kind = ExiftoolSession::Kind::stop;
    pending.command = ExiftoolCommand::stop();
    return post(m_session, std::move(pending)).then([](const QByteArray&) {});
}

void AsyncExiftool::terminate()
{
    ExiftoolSession* session = m_session;
    QMetaObject::invokeMethod(session, [session] { session->terminate(); }, Qt::QueuedConnection);
}

void AsyncExiftool::endWhenIdle(std::chrono::milliseconds idleTime)
{
    ExiftoolSession* session = m_session;
    QMetaObject::invokeMethod(session, [session, idleTime] { session->setIdleTime(idleTime); }, Qt::QueuedConnection);
}

void AsyncExiftool::setAnswerBounds(ExiftoolAnswerBounds bounds)
{
    ExiftoolSession* session = m_session;
    QMetaObject::invokeMethod(
        session, [session, bounds] { session->setAnswerBounds(bounds.notice, bounds.end); }, Qt::QueuedConnection);
}

QFuture<QByteArray> AsyncExiftool::sendCommand(const ExiftoolCommand& command, bool includeLines,
                                               std::shared_ptr<ExiftoolProgress> progress)
{
    try {
        // Checked in the caller's thread before anything is queued, so a refused command never
        // reaches the session.
        ExiftoolCommand::validate(command.arguments);
    } catch (...) {
        return failedFuture<QByteArray>(std::current_exception());
    }
    ExiftoolSession::Pending pending;
    pending.command = command;
    pending.includeLines = includeLines;
    pending.progress = std::move(progress);
    return post(m_session, std::move(pending));
}

QFuture<QByteArray> AsyncExiftool::sendCommand(const QStringList& arguments, bool includeLines,
                                               std::shared_ptr<ExiftoolProgress> progress)
{
    return sendCommand(ExiftoolCommand{arguments, std::nullopt}, includeLines, std::move(progress));
}

QFuture<QString> AsyncExiftool::sendCommandText(const ExiftoolCommand& command, bool includeLines)
{
    return sendCommand(command, includeLines).then([](const QByteArray& reply) {
        // Decoding waits for the whole reply, so a character of several bytes cannot be cut in
        // two.
        return QString::fromUtf8(reply);
    });
}

QFuture<QString> AsyncExiftool::sendCommandText(const QStringList& arguments, bool includeLines)
{
    return sendCommandText(ExiftoolCommand{arguments, std::nullopt}, includeLines);
}

QFuture<qint64> AsyncExiftool::commandCounter() const
{
    auto promise = std::make_shared<QPromise<qint64>>();
    promise->start();
    QFuture<qint64> future = promise->future();
    ExiftoolSession* session = m_session;
    QMetaObject::invokeMethod(
        session,
        [session, promise] {
            // Reading the counter on the session's own thread needs no lock.
            promise->addResult(session->commandCounter());
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}
