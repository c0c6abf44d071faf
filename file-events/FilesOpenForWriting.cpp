#include "FilesOpenForWriting.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isNumber(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// Whether the descriptor `name` of the process whose /proc folder is `process`
// was opened for writing, by the octal "flags:" line of its fdinfo.
bool openedForWriting(int process, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "fdinfo/%s", name);
    const int info = ::openat(process, path, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return false;
    char text[512];
    const ssize_t got = ::read(info, text, sizeof text - 1);
    ::close(info);
    if (got <= 0)
        return false;
    text[got] = '\0';
    const char* flags = std::strstr(text, "flags:");
    if (!flags)
        return false;
    const unsigned long value = std::strtoul(flags + 6, nullptr, 8);
    return (value & O_ACCMODE) == O_WRONLY || (value & O_ACCMODE) == O_RDWR;
}

} // namespace

std::optional<QSet<FileKey>> FilesOpenForWriting::among(const QSet<FileKey>& files)
{
    QSet<FileKey> open;
    if (files.isEmpty())
        return open;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    bool complete = true;
    int looked = 0;
    while (const dirent* entry = ::readdir(processes)) {
        if (!isNumber(entry->d_name))
            continue;
        if (looked > descriptorLimit || std::chrono::steady_clock::now() > deadline) {
            complete = false;
            break;
        }
        const int process = ::openat(::dirfd(processes), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (process < 0)
            continue; // ended meanwhile
        // Another user's processes refuse this: they are not seen.
        const int descriptors = ::openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* listing = descriptors >= 0 ? ::fdopendir(descriptors) : nullptr;
        if (!listing && descriptors >= 0)
            ::close(descriptors);
        while (listing) {
            const dirent* descriptor = ::readdir(listing);
            if (!descriptor)
                break;
            if (!isNumber(descriptor->d_name))
                continue;
            ++looked;
            struct stat status {};
            // Through the descriptor's link, to the open file itself: it is
            // found even when it has no name, or another one than it had.
            if (::fstatat(::dirfd(listing), descriptor->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
                continue;
            const FileKey key{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
            if (files.contains(key) && !open.contains(key) && openedForWriting(process, descriptor->d_name))
                open.insert(key);
        }
        if (listing)
            ::closedir(listing);
        ::close(process);
    }
    ::closedir(processes);
    if (!complete)
        return std::nullopt;
    return open;
}
