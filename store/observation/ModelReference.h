#pragma once

#include <QVariant>

#include <optional>

// The value a reference column takes for a chosen model: its id, or NULL
// when none is chosen or the model has no id (it was never stored).
namespace ModelReference {

template <typename Model> QVariant idOf(const std::optional<Model>& model)
{
    return model && model->id ? QVariant::fromValue(*model->id) : QVariant();
}

} // namespace ModelReference
