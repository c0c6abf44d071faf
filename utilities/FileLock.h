#pragma once

#include <functional>

// An exclusive advisory lock (flock) held on an open lock file for as long
// as the object lives. The kernel drops it when the holder's process ends,
// however it ends, so a crash never leaves a lock behind. Two locks on the
// same file exclude each other whether they are taken in one process or in
// two.
class FileLock
{
public:
    // Takes ownership of the open file `fd` and locks it, waiting while
    // another holder has it; `waiting` is called once before such a wait.
    // Throws PosixError when the lock cannot be taken.
    FileLock(int fd, const std::function<void()>& waiting);
    ~FileLock();

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    bool tryLock();
    void lock();
    void release();

    int m_fd = -1;
};
