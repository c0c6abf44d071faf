/*
 * Sorts a file into one of three states by its flags, mode bits and access rights, then turns that
 * state into an error for the caller or into nothing. The checks run in a fixed order and the
 * first that matches decides the message. Nothing is changed or remembered, so an answer holds
 * only for the moment of the call.
 */
#include "ScanProtection.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class Protection { none, readOnly, locked };

// The immutable and append-only marks, which only root can set or clear.
bool isLocked(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int flags = 0;
    // File systems without such marks refuse the question.
    const bool asked = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(descriptor);
    return asked && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
}

Protection protectionOf(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return Protection::none;
    // Asked before the mode, so that a file both immutable and 0444 is reported as locked: chmod
    // fails on it until the mark is cleared.
    if (isLocked(native))
        return Protection::locked;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Protection::readOnly;
    // Only a denial of permission counts; EROFS, from a read-only file system, falls through to
    // none.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        return Protection::readOnly;
    return Protection::none;
}

} // namespace

std::optional<FileError> ScanProtection::refusal(const QString& path)
{
    switch (protectionOf(path)) {
    case Protection::none:
        return std::nullopt;
    case Protection::readOnly:
        return FileError(FileError::Status::error,
            u"it is read-only, so Rollkeep left it as it is; make it writable to write it"_s, path,
            FileError::Cause::protectedScan);
    case Protection::locked:
        return FileError(FileError::Status::error,
            u"it is locked against changes (immutable or append-only), so Rollkeep left it as it is; unlock it "
            u"(chattr -i -a) to write it"_s,
            path, FileError::Cause::protectedScan);
    }
    return std::nullopt;
}
