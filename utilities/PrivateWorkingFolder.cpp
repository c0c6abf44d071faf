/*
 * Opens the program's own folder, checks the open descriptor, then reaches files through that
 * descriptor with the *at calls, so replacing the folder's path later does not redirect them. An
 * instance comes from open() and owns the descriptor; a move hands it over and leaves -1 behind.
 * Reading, writing and locking accept only plain names. Writing and locking report failures as
 * FileAccessError, while readFile answers them with nothing. The stored path serves messages and
 * filePath, not file access.
 */
#include "PrivateWorkingFolder.h"

#include "FileUtilities.h"
#include "PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString systemMessage(int code)
{
    return PosixError(code).description();
}

// Why the opened folder may not be used, or nothing when it may.
std::optional<QString> refusal(const struct stat& status)
{
    if (!S_ISDIR(status.st_mode))
        return u"It is not a folder."_s;
    if (status.st_uid != ::geteuid())
        return u"It belongs to another user; Rollkeep uses it only when it is your own folder."_s;
    // The mask keeps the set-ID and sticky bits beside the ordinary ones, so 02700 is refused just
    // as 0750 is. The message shows four octal digits.
    const mode_t permissions = status.st_mode & 07777;
    if (permissions != 0700) {
        return u"Its permissions are %1, not 0700: other users could read or change what Rollkeep keeps "
               u"there. "
               u"Remove the folder or give it mode 0700."_s.arg(permissions, 4, 8, QChar(u'0'));
    }
    return std::nullopt;
}

// A slash or `..` could lead the *at calls out of the folder, and an absolute path would bypass
// the descriptor altogether. Names such as `.hidden` or `a..b` pass.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"."_s && name != u".."_s;
}

} // namespace

QString PrivateWorkingFolder::location()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base + u"/Rollkeep"_s;
}

PrivateWorkingFolder PrivateWorkingFolder::open()
{
    const QString folder = location();
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        throw FileAccessError(parent, u"The folder cannot be created."_s);
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST says only that something is there, perhaps a file or a link; the open and the checks
    // below decide whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw FileAccessError(folder, systemMessage(errno));

    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved because lstat can overwrite errno. Opening a link with these flags may fail with
        // ELOOP or ENOTDIR, so lstat tells a link from an ordinary file before ENOTDIR is
        // reported.
        const int code = errno;
        struct stat link
        {
        };
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            throw FileAccessError(folder,
                u"It is a symbolic link; Rollkeep uses it only when it is a real folder. "
                u"Remove the link and try again."_s);
        }
        if (code == ENOTDIR)
            throw FileAccessError(folder, u"It is not a folder."_s);
        throw FileAccessError(folder, systemMessage(code));
    }
    // Judged on the opened folder itself, so nothing can be swapped in
    // between the check and the use.
    struct stat status
    {
    };
    std::optional<QString> reason;
    if (::fstat(fd, &status) != 0)
        reason = systemMessage(errno);
    else
        reason = refusal(status);
    // No object owns the descriptor yet, so it is closed by hand before the throw.
    if (reason) {
        ::close(fd);
        throw FileAccessError(folder, *reason);
    }
    return PrivateWorkingFolder(fd, folder);
}

PrivateWorkingFolder::~PrivateWorkingFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PrivateWorkingFolder::PrivateWorkingFolder(PrivateWorkingFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
{ }

PrivateWorkingFolder& PrivateWorkingFolder::operator=(PrivateWorkingFolder&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

QString PrivateWorkingFolder::filePath(const QString& name) const
{
    return m_path + u'/' + name;
}

void PrivateWorkingFolder::writeFile(const QString& name, const QByteArray& bytes) const
{
    if (!isPlainName(name))
        throw FileAccessError(filePath(name), u"Not a file name."_s);
    const QString target = filePath(name);
    QByteArray aside;
    int fd = -1;
    // O_EXCL: a fresh file, never an existing one or a link's target.
    while (fd < 0) {
        // A random base-36 suffix makes the name: `list` with 1295 gives `.list.zz`. A name
        // already taken leads to another draw. The file lies in the same folder as the target, so
        // the rename below can replace the target in one step.
        aside = QFile::encodeName(
            u"."_s + name + u'.' + QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::openat(m_fd, aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            throw FileAccessError(target, systemMessage(errno));
    }
    qsizetype written = 0;
    int failure = 0;
    // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next turn starts at
    // offset 4096 with 5904 left. EINTR repeats the same piece. Empty content skips the loop and
    // gives an empty file.
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += count;
    }
    // Closing can report a write error that came late, so it is checked before the rename puts the
    // new content in place. An earlier failure keeps its own code.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::renameat(m_fd, aside.constData(), m_fd, QFile::encodeName(name).constData()) != 0)
        failure = errno;
    // The target still has its former content here. The code was saved in `failure` because
    // unlinkat may change errno.
    if (failure != 0) {
        ::unlinkat(m_fd, aside.constData(), 0);
        throw FileAccessError(target, systemMessage(failure));
    }
}

std::optional<QByteArray> PrivateWorkingFolder::readFile(const QString& name) const
{
    if (!isPlainName(name))
        return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; the check for a
    // regular file then turns the pipe away.
    const int fd
        = ::openat(m_fd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // Once this succeeds, QFile closes the descriptor on each return below; until then this method
    // must.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

FileLock PrivateWorkingFolder::lock(const QString& name, const std::function<void()>& waiting) const
{
    if (!isPlainName(name))
        throw FileAccessError(filePath(name), u"Not a file name."_s);
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        throw FileAccessError(filePath(name), systemMessage(errno));
    // A PosixError carries no file name, so it is rethrown with the lock file's path.
    try {
        return FileLock(fd, waiting);
    } catch (const PosixError& error) {
        throw FileAccessError(filePath(name), error.description());
    }
}
