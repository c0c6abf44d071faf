#pragma once

#include <functional>
#include <memory>
#include <utility>

// A value owned by someone else that a widget reads and writes: a getter and
// a setter over the owner's storage. A widget holding a binding reads it when
// it needs the value and writes through it when the user changes it.
template <typename T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Binding(Getter getter, Setter setter) : m_get(std::move(getter)), m_set(std::move(setter)) {}

    // A binding to a variable the caller keeps alive for as long as the binding.
    static Binding to(T* storage)
    {
        return Binding([storage] { return *storage; }, [storage](const T& value) { *storage = value; });
    }

    // A binding that always reads `value` and whose writes go nowhere.
    static Binding constant(T value)
    {
        return Binding([value] { return value; }, [](const T&) {});
    }

    T get() const { return m_get(); }
    void set(const T& value) const { m_set(value); }

private:
    Getter m_get;
    Setter m_set;
};
