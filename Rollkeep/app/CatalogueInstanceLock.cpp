#include "CatalogueInstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the path still names the open file. A holder removes its file
// as it ends; a start that opened the file just before then gets the lock
// on a file no longer there, which locks nothing.
bool namesOpenFile(const QByteArray& path, int descriptor)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

CatalogueInstanceLock::CatalogueInstanceLock(QString path)
    : m_path(std::move(path))
{
}

CatalogueInstanceLock::~CatalogueInstanceLock()
{
    // Removed while still locked, so no start takes the file meanwhile.
    if (m_held && namesOpenFile(QFile::encodeName(m_path), m_descriptor))
        ::unlink(QFile::encodeName(m_path).constData());
    close();
}

CatalogueInstanceLock::State CatalogueInstanceLock::tryLock()
{
    close();
    const QByteArray path = QFile::encodeName(m_path);
    // A holder that ends removes the file between our open and our lock at
    // most once per holder: a few tries settle it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_descriptor < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return State::unavailable;
        }
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return State::heldElsewhere;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            close();
            return State::unavailable;
        }
        if (namesOpenFile(path, m_descriptor)) {
            m_held = true;
            // What a holder that died left is no address of ours; a file
            // left by an earlier version may be readable by others.
            if (::ftruncate(m_descriptor, 0) != 0 || ::fchmod(m_descriptor, 0600) != 0) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                close();
                return State::unavailable;
            }
            return State::held;
        }
        close();
    }
    return State::heldElsewhere;
}

bool CatalogueInstanceLock::publish(const QByteArray& address)
{
    if (!m_held || address.size() > addressLimit || address.contains('\n'))
        return false;
    const QByteArray line = address + '\n';
    return ::ftruncate(m_descriptor, 0) == 0
        && ::pwrite(m_descriptor, line.constData(), size_t(line.size()), 0) == line.size();
}

QByteArray CatalogueInstanceLock::publishedAddress() const
{
    if (m_held || m_descriptor < 0)
        return {};
    // One byte more than a whole line may take tells a longer one.
    char buffer[addressLimit + 2];
    const ssize_t length = ::pread(m_descriptor, buffer, sizeof buffer, 0);
    if (length <= 0)
        return {};
    const QByteArray content(buffer, length);
    if (content.indexOf('\n') != content.size() - 1)
        return {};
    return content.chopped(1);
}

void CatalogueInstanceLock::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_held = false;
}
