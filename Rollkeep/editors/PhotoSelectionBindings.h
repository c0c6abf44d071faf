#pragma once

#include "Binding.h"
#include "PhotoMetadata.h"

#include <QList>

#include <optional>

class DatabaseQueue;

// The model bindings of a set of photos that the model pickers hold. Each
// reads the first photo's resolved model (none for an empty list) and writes
// the chosen model's id (NULL for none) to every listed photo's own column
// in one statement, in one blocking write. Failures are logged.
namespace PhotoSelectionBindings {

// The photos' ids, in their order.
QList<std::optional<qint64>> photoIDs(const QList<PhotoMetadata>& photos);

// Logs how many photos it sets before writing.
Binding<std::optional<RKFilmStock>> filmStock(const QList<PhotoMetadata>& photos, DatabaseQueue& queue);
// Also clears the photos' own lenses.
Binding<std::optional<RKCamera>> camera(const QList<PhotoMetadata>& photos, DatabaseQueue& queue);
Binding<std::optional<RKLens>> lens(const QList<PhotoMetadata>& photos, DatabaseQueue& queue);

} // namespace PhotoSelectionBindings
