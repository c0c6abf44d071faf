#pragma once

#include "Binding.h"
#include "FieldBinding.h"

#include <memory>
#include <utility>

// The widget-side binding of a stored field: reads the value the field had
// when the binding was made, or the value last written successfully; writes
// through the store's field binding (one blocking write, a failure logged by
// it). A control that reads the binding again after a failed write thus
// shows the stored value, not the one that was refused.
template <typename T> Binding<T> storedBinding(FieldBinding<T> field)
{
    auto current = std::make_shared<T>(field.value());
    auto stored = std::make_shared<FieldBinding<T>>(std::move(field));
    return Binding<T>([current] { return *current; },
        [current, stored](const T& value) {
            if (!stored->setValue(value))
                *current = value;
        });
}
