/*
 * Builds the bindings through which exposure fields read and write roll and photo columns. The
 * roll and photo functions pick the starting value from the record, then hand storedExposure() a
 * write for ShownValueUpdates and a description for the failure log. The field's own test of
 * whether a value is already held travels with each write down to the database update, and decides
 * afterwards whether the shown value changes too.
 */
#include "ExposureBindings.h"

#include "FieldBinding.h"
#include "ShownValueUpdates.h"
#include "StoreLog.h"

#include <memory>

namespace {

using Value = ExposureBinding::Value;
using Holds = ExposureBinding::Holds;

FieldWriteFailure rollFailure(FilmRoll::Columns column, const FilmRollMetadata& roll)
{
    return { &lcFilmRoll,
        QStringLiteral("the %1 of roll %2").arg(FilmRoll::columnName(column)).arg(roll.id().value_or(0)),
        true };
}

FieldWriteFailure photoFailure(FilmPhoto::Columns column, qsizetype count)
{
    return { &lcFilmPhoto, QStringLiteral("the %1 of %2 photos").arg(FilmPhoto::columnName(column)).arg(count),
        false };
}

// Reads the value shown when made, then the value last written: the shown
// record keeps its own value where it held the committed one. A failed
// write (logged by runFieldWrite) leaves the value read, so the field shows
// what is stored rather than what was refused.
ExposureBinding storedExposure(const Value& shown, DatabaseQueue& queue,
    std::function<void(Database&, const Value&, const Holds&)> write, FieldWriteFailure failure)
{
    // Shared by the reading and writing lambdas and by copies of the binding, so it lives as long
    // as any of them.
    auto current = std::make_shared<Value>(shown);
    return ExposureBinding([current] { return *current; },
        [current, queue = &queue, write = std::move(write), failure = std::move(failure)](
            const Value& value, const Holds& holds) {
            // A true result means the write failed, and the value read must then stay unchanged.
            if (runFieldWrite(*queue, [&](Database& database) { write(database, value, holds); }, failure))
                return;
            // The same test the records went through. With 2.8284 shown as f/2.8, a committed 2.8
            // counts as held and 2.8284 stays; a committed 4 does not, so 4 is read from then on.
            if (!holds(*current))
                *current = value;
        });
}

} // namespace

// Nothing reaches a database: the value starts absent and lives in memory shared by both lambdas.
Binding<std::optional<double>> ExposureBindings::detached()
{
    // Holds what is typed, so the field, which reads its binding back after
    // each write, keeps showing it.
    auto value = std::make_shared<std::optional<double>>();
    return Binding<std::optional<double>>([value] { return *value; },
                                          [value](const std::optional<double>& typed) { *value = typed; });
}

// Maps a column to the record's field. A column not listed reads as absent, so a new exposure
// column needs a case here or its field starts out empty.
std::optional<double> ExposureBindings::rollValue(FilmRoll::Columns column, const FilmRollMetadata& roll)
{
    switch (column) {
    case FilmRoll::Columns::focalLength:
        return roll.filmRoll.focalLength;
    case FilmRoll::Columns::aperture:
        return roll.filmRoll.aperture;
    case FilmRoll::Columns::shutterSpeed:
        return roll.filmRoll.shutterSpeed;
    case FilmRoll::Columns::exposureCompensation:
        return roll.filmRoll.exposureCompensation;
    default:
        return std::nullopt;
    }
}

std::optional<double> ExposureBindings::photoValue(FilmPhoto::Columns column, const PhotoMetadata& photo)
{
    switch (column) {
    case FilmPhoto::Columns::focalLength:
        return photo.focalLength;
    case FilmPhoto::Columns::aperture:
        return photo.aperture;
    case FilmPhoto::Columns::shutterSpeed:
        return photo.shutterSpeed;
    default:
        return std::nullopt;
    }
}

ExposureBinding ExposureBindings::roll(FilmRoll::Columns column, const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return storedExposure(rollValue(column, roll), queue,
        [column, id = roll.id()](Database& database, const Value& value, const Holds& holds) {
            ShownValueUpdates::setRollValue(database, id, column, value, holds);
        },
        rollFailure(column, roll));
}

// Treated as a selection of one, so single photos and groups share the same write and logging.
ExposureBinding ExposureBindings::photo(FilmPhoto::Columns column, const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return photos(column, PhotoSelection({ photo.id }, photo), queue);
}

ExposureBinding ExposureBindings::photos(
    FilmPhoto::Columns column, const PhotoSelection& photos, DatabaseQueue& queue)
{
    // Only the first photo decides what is shown, while the write below goes to the ids of the
    // whole selection. An empty selection shows no value.
    const Value shown = photos.first() ? photoValue(column, *photos.first()) : std::nullopt;
    return storedExposure(
        shown, queue,
        [column, ids = photos.ids()](Database& database, const Value& value, const Holds& holds) {
            ShownValueUpdates::setPhotoValues(database, ids, column, value, holds);
        },
        photoFailure(column, photos.size()));
}
