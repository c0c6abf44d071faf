#pragma once

#include "FieldBinding.h"
#include "PhotoMetadata.h"

#include <QDateTime>

#include <optional>

class DatabaseQueue;

// The field bindings of one photo that the model pickers and the date picker
// hold. Each reads the view record's field (the roll's value where the
// photo has none) and writes only the photo's own columns, in one blocking
// write. A chosen model without an id counts as none.
namespace PhotoMetadataBindings {

// Writes filmStockId; a failure is also printed as one line on standard output.
FieldBinding<std::optional<RKFilmStock>> filmStock(const PhotoMetadata& photo, DatabaseQueue& queue);
// Writes cameraId and clears lensId, so the photo's lens is the roll's again.
FieldBinding<std::optional<RKCamera>> camera(const PhotoMetadata& photo, DatabaseQueue& queue);
FieldBinding<std::optional<RKLens>> lens(const PhotoMetadata& photo, DatabaseQueue& queue);
// A date pins the photo, clearing unpins it; then the roll's photos are
// dated again, in the same transaction.
FieldBinding<std::optional<QDateTime>> captureDate(const PhotoMetadata& photo, DatabaseQueue& queue);

} // namespace PhotoMetadataBindings
