/*
 * Tells files apart by device and inode number, noted at construction and looked up again on each
 * check, and asks the system whether the folder and file accept writing.
 */
#include "CatalogueFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason()
{
    // Reads errno, so it must run before another system call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

CatalogueFile::CatalogueFile(QString path)
    : m_path(std::move(path))
    , m_opened(identityOf(m_path))
{
}

bool CatalogueFile::isGone() const
{
    const std::optional<Identity> now = identityOf(m_path);
    // When the lookup at construction failed there is nothing to compare with, and only a path
    // that names nothing counts as gone.
    return !now || (m_opened && *now != *m_opened);
}

std::optional<CatalogueFile::WriteRefusal> CatalogueFile::writeRefusal() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return WriteRefusal{folder, systemReason()};
    if (::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
        return WriteRefusal{m_path, systemReason()};
    return std::nullopt;
}

std::optional<CatalogueFile::Identity> CatalogueFile::identityOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}
