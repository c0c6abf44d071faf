#pragma once

#include "StreamEventFlag.h"

#include <QList>
#include <QString>

#include <cstdint>

// One reported change: the changed item's absolute path, what happened to it
// and the event's process-wide identifier. `cookie` ties the two halves of one
// move together (both carry the same non-zero value); it is 0 for every other
// event.
struct FSEvent {
    FSEvent() = default;
    FSEvent(QString url_, StreamEventFlag event_, std::uint64_t id_, std::uint32_t cookie_ = 0)
        : url(std::move(url_)), event(event_), id(id_), cookie(cookie_) { }

    QString url;
    StreamEventFlag event;
    std::uint64_t id = 0;
    std::uint32_t cookie = 0;

    bool operator==(const FSEvent&) const = default;
};

// The changes of one read from the kernel that concern one stream, in the
// kernel's order.
struct EventGroup {
    EventGroup() = default;
    explicit EventGroup(QList<FSEvent> events_) : events(std::move(events_)) { }

    QList<FSEvent> events;

    bool operator==(const EventGroup&) const = default;
};
