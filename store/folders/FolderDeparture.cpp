#include "FolderDeparture.h"

namespace {

// Longer than any pause between two files of one deletion, even when each
// file is first copied to a slow drive; far shorter than the time between a
// user's deleting a few scans and, later, the whole folder.
constexpr qint64 longestPauseMs = 10 * 60 * 1000;

} // namespace

void FolderDeparture::follow(const FSEvent& event)
{
    const StreamEventFlag flags = event.event;
    if (!(flags & (StreamEventFlag::itemCreated | StreamEventFlag::itemRenamed | StreamEventFlag::itemModified))
             .isEmpty()) {
        m_removed.clear();
        return;
    }
    if (!flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRemoved))
        return;
    if (m_lastRemoval.isValid() && m_lastRemoval.elapsed() > longestPauseMs)
        m_removed.clear();
    m_removed.append(event.url);
    m_lastRemoval.start();
}

QStringList FolderDeparture::take()
{
    QStringList removed;
    removed.swap(m_removed);
    return removed;
}
