#include "StreamContext.h"

void StreamContext::setGroupSink(const GroupSink& sink)
{
    GroupSink previous;
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_groupSink, sink);
        ended = m_ended;
    }
    if (previous)
        previous->finish();
    if (ended)
        sink->finish();
}

void StreamContext::setEventSink(const EventSink& sink)
{
    EventSink previous;
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_eventSink, sink);
        ended = m_ended;
    }
    if (previous)
        previous->finish();
    if (ended)
        sink->finish();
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
    m_ended = true;
    if (m_groupSink)
        m_groupSink->finish();
    if (m_eventSink)
        m_eventSink->finish();
}
