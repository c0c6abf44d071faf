#include "FilesBeingWritten.h"

#include <QStringView>

#include <algorithm>

namespace {

// The folder part of a kept path: everything before its last "/".
QStringView folderOf(const QString& path)
{
    return QStringView(path).first(std::max<qsizetype>(0, path.lastIndexOf(u'/')));
}

} // namespace

void FilesBeingWritten::add(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_paths.insert(path);
}

bool FilesBeingWritten::take(const QString& path)
{
    std::lock_guard lock(m_mutex);
    return m_paths.remove(path);
}

void FilesBeingWritten::moveFolder(const QString& from, const QString& to)
{
    const QString below = from + u'/';
    std::lock_guard lock(m_mutex);
    QSet<QString> moved;
    for (auto path = m_paths.begin(); path != m_paths.end();) {
        if (path->startsWith(below)) {
            moved.insert(to + path->mid(from.size()));
            path = m_paths.erase(path);
        } else {
            ++path;
        }
    }
    m_paths.unite(moved);
}

void FilesBeingWritten::forgetInside(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_paths.removeIf([&](const QString& path) { return folderOf(path) == folder; });
}

bool FilesBeingWritten::contains(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return m_paths.contains(path);
}
