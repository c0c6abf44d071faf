/*
 * Holds a flock for the object's lifetime by owning the descriptor. Construction first tries
 * without blocking, and only when another holder has the lock does it call the callback and then
 * block. A descriptor of -1 marks an object that owns nothing, as after a move.
 */
#include "FileLock.h"

#include "PosixError.h"

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

FileLock::FileLock(int fd, const std::function<void()>& waiting)
    : m_fd(fd)
{
    if (tryLock())
        return;
    try {
        if (waiting)
            waiting();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the descriptor must be closed
        // here.
        release();
        throw;
    }
    lock();
}

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{ }

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool FileLock::tryLock()
{
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR) {
            // Closing the file may change errno, so the code is saved first.
            const int code = errno;
            release();
            throw PosixError(code);
        }
    }
    return true;
}

void FileLock::lock()
{
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int code = errno;
            release();
            throw PosixError(code);
        }
    }
}

void FileLock::release()
{
    // Closing the file drops the lock.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}
