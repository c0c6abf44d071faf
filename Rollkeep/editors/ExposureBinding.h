#pragma once

#include "Binding.h"

#include <functional>
#include <optional>
#include <utility>

// Where an exposure field's value lives: the value it shows, and the write of
// a committed value, which leaves every record that already holds that value
// as it is. What holds it is the field's to say: a stored 2.8284 shown as
// f/2.8 holds a typed 2.8, so a rounded value is never written back over it.
class ExposureBinding
{
public:
    using Value = std::optional<double>;
    // Whether a record's present value counts as the committed one.
    using Holds = std::function<bool(const Value& stored)>;
    using Write = std::function<void(const Value& value, const Holds& holds)>;

    ExposureBinding(std::function<Value()> read, Write write)
        : m_read(std::move(read))
        , m_write(std::move(write))
    { }

    // A value kept in one place (a working copy, a value of the field's
    // own): written unless it holds the committed value already.
    ExposureBinding(Binding<Value> value)
        : m_read([value] { return value.get(); })
        , m_write([value](const Value& committed, const Holds& holds) {
            if (!holds(value.get()))
                value.set(committed);
        })
    { }

    // The value to show: the record's as made, then as last written.
    Value value() const { return m_read(); }
    void write(const Value& value, const Holds& holds) const { m_write(value, holds); }

private:
    std::function<Value()> m_read;
    Write m_write;
};
