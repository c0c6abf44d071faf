#pragma once

#include <optional>
#include <utility>

// What a query for one record has shown so far: nothing yet, the record as
// just fetched, or the record last seen before its row went away. A view
// that keeps showing a deleted record (greyed out) reads it from here.
template <typename T> class Presence
{
public:
    enum class State { unseen, present, removed };

    Presence() = default;

    State state() const { return m_state; }
    bool isUnseen() const { return m_state == State::unseen; }
    bool isPresent() const { return m_state == State::present; }
    bool isRemoved() const { return m_state == State::removed; }
    // The record just fetched, or the last one seen once removed.
    const std::optional<T>& record() const { return m_record; }

    // The state after a fetch: present with a found record; removed with the
    // last record when one was seen and the fetch found none; else unseen.
    Presence next(std::optional<T> fetched) const
    {
        if (fetched)
            return Presence(State::present, std::move(fetched));
        if (m_record)
            return Presence(State::removed, m_record);
        return {};
    }

    friend bool operator==(const Presence&, const Presence&) = default;

private:
    Presence(State state, std::optional<T> record)
        : m_state(state)
        , m_record(std::move(record))
    { }

    State m_state = State::unseen;
    std::optional<T> m_record;
};
