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
        m_unkept.clear();
        return;
    }
    if (!flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRemoved))
        return;
    if (m_lastRemoval.isValid() && m_lastRemoval.elapsed() > longestPauseMs) {
        m_removed.clear();
        m_unkept.clear();
    }
    m_removed.append(event.url);
    m_lastRemoval.start();
}

void FolderDeparture::leftUnkept(const QList<DepartedPhotos::Unkept>& photos)
{
    if (!m_removed.isEmpty())
        m_unkept.append(photos);
}

FolderDeparture::Left FolderDeparture::take()
{
    Left left;
    left.files.swap(m_removed);
    left.unkept.swap(m_unkept);
    return left;
}
