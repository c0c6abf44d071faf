#pragma once

#include "Binding.h"
#include "ExposureBinding.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"

#include <optional>

class DatabaseQueue;

// Where an exposure field's value lives. Each binding reads the value as the
// record held it when the binding was made (then the value last written) and
// writes only its one column, in one blocking write transaction: of the
// roll's row, or of every listed photo's row whose own value does not hold
// the value already (a photo that shows its roll's value gets it as its
// own), in one statement. A roll or photo without id, or an empty list, matches no
// row. A failed roll write is printed as one line on standard output; every
// failure is logged.
namespace ExposureBindings {

// A constant absent value that ignores writes, for a host with nothing selected.
Binding<std::optional<double>> detached();

// The column is one of focalLength, aperture, shutterSpeed and, for a roll,
// exposureCompensation.
ExposureBinding roll(FilmRoll::Columns column, const FilmRollMetadata& roll, DatabaseQueue& queue);
ExposureBinding photo(FilmPhoto::Columns column, const PhotoMetadata& photo, DatabaseQueue& queue);
// Reads the first photo's value (none for an empty selection).
ExposureBinding photos(FilmPhoto::Columns column, const PhotoSelection& photos, DatabaseQueue& queue);

// The photo record's value of one of the three photo exposure columns.
std::optional<double> photoValue(FilmPhoto::Columns column, const PhotoMetadata& photo);
std::optional<double> rollValue(FilmRoll::Columns column, const FilmRollMetadata& roll);

} // namespace ExposureBindings
