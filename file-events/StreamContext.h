#pragma once

#include "EventSequence.h"
#include "FSEvent.h"

#include <memory>
#include <mutex>

// The two sinks a stream feeds, shared between the stream's owner (which
// installs and replaces them) and the event thread (which feeds them). The
// delivery lock is recursive so that a sink that stops its own stream on the
// event thread does not wait for itself.
class StreamContext {
public:
    using GroupSink = std::shared_ptr<EventSequence<EventGroup>>;
    using EventSink = std::shared_ptr<EventSequence<FSEvent>>;

    // Installs a new sink of each kind; the one it replaces is finished and
    // receives nothing more. Once the stream has ended, the new sink is
    // finished at once.
    void setGroupSink(const GroupSink& sink);
    void setEventSink(const EventSink& sink);

    // Every event to the event sink, then the whole group to the group sink;
    // nothing once the stream has ended.
    void deliver(const EventGroup& group);

    // Ends delivery for good and finishes both sinks. When this returns no
    // delivery is running on another thread and none will follow.
    void end();

private:
    template <typename Sink>
    void replaceSink(Sink StreamContext::*member, const Sink& sink);

    std::recursive_mutex m_mutex;
    GroupSink m_groupSink;
    EventSink m_eventSink;
    bool m_ended = false;
};
