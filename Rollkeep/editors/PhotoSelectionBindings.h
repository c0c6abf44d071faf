#pragma once

#include "Binding.h"
#include "PhotoSelection.h"

#include <QList>

#include <optional>

class DatabaseQueue;

// The model bindings of a set of photos that the model pickers hold. Each
// reads the first photo's resolved model (none for an empty selection) and
// writes the chosen model's id (NULL for none) to every photo's own column
// in one statement, in one blocking write. Failures are logged.
//
// Each is also made from the first photo's model and the photos' ids, for a
// caller that holds its first photo apart (the photo table's menu, over
// every photo of the catalogue).
namespace PhotoSelectionBindings {

// Logs how many photos it sets before writing.
Binding<std::optional<RKFilmStock>> filmStock(const PhotoSelection& photos, DatabaseQueue& queue);
Binding<std::optional<RKFilmStock>> filmStock(
    const std::optional<RKFilmStock>& first, const QList<std::optional<qint64>>& ids, DatabaseQueue& queue);
// Also clears the photos' own lenses.
Binding<std::optional<RKCamera>> camera(const PhotoSelection& photos, DatabaseQueue& queue);
Binding<std::optional<RKCamera>> camera(
    const std::optional<RKCamera>& first, const QList<std::optional<qint64>>& ids, DatabaseQueue& queue);
Binding<std::optional<RKLens>> lens(const PhotoSelection& photos, DatabaseQueue& queue);
Binding<std::optional<RKLens>> lens(
    const std::optional<RKLens>& first, const QList<std::optional<qint64>>& ids, DatabaseQueue& queue);

} // namespace PhotoSelectionBindings
