#pragma once

#include <utility>

#include "ExifTag.h"

// A tag paired with one value of the tag's type. The value may be read,
// replaced and changed in place; the tag never changes. No lock: one thread
// at a time may write the value.
template <MetadataValueType T>
class ExifTagValue {
public:
    ExifTagValue(const ExifTag<T>& tag, T value)
        : m_tag(&tag)
        , m_value(std::move(value))
    {
    }
    // The pair refers to its tag, so the tag must outlive it.
    ExifTagValue(const ExifTag<T>&&, T) = delete;

    const ExifTag<T>& tag() const noexcept { return *m_tag; }

    const T& value() const noexcept { return m_value; }
    T& value() noexcept { return m_value; }
    void setValue(T value) { m_value = std::move(value); }

    MetadataValueBox box() const { return m_tag->box(m_value); }

private:
    const ExifTag<T>* m_tag;
    T m_value;
};
