#pragma once

#include "FieldBinding.h"
#include "FilmRollMetadata.h"

#include <QDateTime>

#include <optional>

class DatabaseQueue;

// The field bindings of one roll that the roll inspector holds. Each reads
// the view record's field and writes only the bound column of the roll's row
// (with its side effect) in one blocking write: what another edit changed
// meanwhile in other columns stays. A roll whose row is gone (or that has no
// id) is not stored again: the write fails with recordNotFound. A chosen
// model without an id counts as none.
namespace FilmRollMetadataBindings {

FieldBinding<std::optional<RKFilmStock>> filmStock(const FilmRollMetadata& roll, DatabaseQueue& queue);
// Also clears the roll's lens.
FieldBinding<std::optional<RKCamera>> camera(const FilmRollMetadata& roll, DatabaseQueue& queue);
FieldBinding<std::optional<RKLens>> lens(const FilmRollMetadata& roll, DatabaseQueue& queue);
// Both then date the roll's unpinned photos again, in the same transaction.
FieldBinding<std::optional<QDateTime>> captureDate(const FilmRollMetadata& roll, DatabaseQueue& queue);
FieldBinding<std::optional<double>> dateAdvance(const FilmRollMetadata& roll, DatabaseQueue& queue);

} // namespace FilmRollMetadataBindings
