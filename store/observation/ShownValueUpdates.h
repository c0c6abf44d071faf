#pragma once

#include "FilmPhoto.h"
#include "FilmRoll.h"

#include <QList>

#include <functional>
#include <optional>

class Database;

// The writes of a value committed in an exposure field, run inside the
// caller's write transaction: the value goes to every row whose value
// differs from it, and a row that already holds it (as the caller judges,
// say a stored 2.8284 that shows as the typed f/2.8) keeps its own, so no
// rounded value is written back over it.
namespace ShownValueUpdates {

// Whether a row's present value counts as the committed one.
using Holds = std::function<bool(const std::optional<double>& stored)>;

// The roll's own column (focalLength, aperture, shutterSpeed,
// exposureCompensation); returns whether the row was changed.
bool setRollValue(Database& database, std::optional<qint64> rollID, FilmRoll::Columns column,
    const std::optional<double>& value, const Holds& holds);

// The photos' own column (focalLength, aperture, shutterSpeed), judged by
// each photo's own value. A photo without one of its own, which shows its
// roll's, gets the value as its own: the user typed it for that photo, and
// it must not change when the roll's value does. Absent ids match nothing.
void setPhotoValues(Database& database, const QList<std::optional<qint64>>& photoIDs,
    FilmPhoto::Columns column, const std::optional<double>& value, const Holds& holds);

} // namespace ShownValueUpdates
