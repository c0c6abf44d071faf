/*
 * Carries SIGTERM and SIGINT from a signal handler through a pipe to a reader thread, and from
 * there to the owner's thread. The constructor has pipe, reader and published write end ready
 * before it installs the handler; the destructor takes them down so that the reader can end and be
 * joined.
 */
#include "QuitSignals.h"

#include "AppLog.h"
#include "QuitBound.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe the handler writes to; -1 while no instance listens.
std::atomic<int> handlerWriteEnd{-1};
// A handler may use an atomic only if it is lock-free; a lock could be held by the very thread it
// interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

void writeSignalNumber(int signalNumber)
{
    // The interrupted code may be about to read errno, so the write must not change it.
    const int savedErrno = errno;
    const int writeEnd = handlerWriteEnd.load();
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to quit: nothing is lost.
    if (writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = savedErrno;
}

void setAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        qCWarning(lcRollkeepApp, "No pipe for the quit signals: %s", std::strerror(errno));
        return;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    // The handler never blocks; the reader waits.
    ::fcntl(m_writeEnd, F_SETFL, ::fcntl(m_writeEnd, F_GETFL) | O_NONBLOCK);
    m_reader = std::thread([this] { readPipe(); });
    handlerWriteEnd.store(m_writeEnd);
    setAction(SIGTERM, writeSignalNumber);
    setAction(SIGINT, writeSignalNumber);
}

QuitSignals::~QuitSignals()
{
    if (m_writeEnd < 0)
        return;
    // Only the instance whose pipe is still published resets the actions; if a newer one has
    // replaced it, the exchange fails and the newer one keeps its signals.
    int listening = m_writeEnd;
    if (handlerWriteEnd.compare_exchange_strong(listening, -1)) {
        setAction(SIGTERM, SIG_DFL);
        setAction(SIGINT, SIG_DFL);
    }
    // The reader ends at the end of the pipe, before its descriptor goes.
    ::close(m_writeEnd);
    m_reader.join();
    ::close(m_readEnd);
}

void QuitSignals::readPipe()
{
    unsigned char number = 0;
    for (;;) {
        const ssize_t got = ::read(m_readEnd, &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 means the write end was closed, which is how the destructor ends this
        // thread.
        if (got != 1)
            return;
        QuitBound::arm(number == SIGTERM ? "SIGTERM" : "SIGINT");
        QMetaObject::invokeMethod(this, [this, number] {
            qCInfo(lcRollkeepApp, "Received SIG%s, quitting", sigabbrev_np(number));
            Q_EMIT received(number);
        }, Qt::QueuedConnection);
    }
}
