/*
 * Feeds event groups to two replaceable sinks under one recursive lock that delivery, replacement
 * and ending share; once m_ended is set it stays set.
 */
#include "StreamContext.h"

template <typename Sink>
void StreamContext::replaceSink(Sink StreamContext::*member, const Sink& sink)
{
    Sink previous;
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(this->*member, sink);
        // Read under the same lock as the swap: an end() that comes later finds the new sink
        // installed and finishes it itself.
        ended = m_ended;
    }
    // Finished outside the lock: finishing runs the reader's ready handler.
    if (previous)
        previous->finish();
    if (ended)
        sink->finish();
}

void StreamContext::setGroupSink(const GroupSink& sink)
{
    replaceSink(&StreamContext::m_groupSink, sink);
}

void StreamContext::setEventSink(const EventSink& sink)
{
    replaceSink(&StreamContext::m_eventSink, sink);
}

void StreamContext::deliver(const EventGroup& group)
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return;
    if (m_eventSink) {
        for (const FSEvent& event : group.events)
            m_eventSink->yield(event);
    }
    if (m_groupSink)
        m_groupSink->yield(group);
}

void StreamContext::end()
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return;
    // Set before finishing, so a ready handler that calls end() again on this thread returns at
    // the check above.
    m_ended = true;
    if (m_groupSink)
        m_groupSink->finish();
    if (m_eventSink)
        m_eventSink->finish();
}
