#include "ExposureBindings.h"
#include "PhotoSelectionBindings.h"

#include "RowUpdates.h"
#include "StoreLog.h"
#include "StoredBinding.h"
#include "TableRecord.h"

#include <memory>

namespace {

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

} // namespace

Binding<std::optional<double>> ExposureBindings::detached()
{
    // Holds what is typed, so the field, which reads its binding back after
    // each write, keeps showing it.
    auto value = std::make_shared<std::optional<double>>();
    return Binding<std::optional<double>>([value] { return *value; },
                                          [value](const std::optional<double>& typed) { *value = typed; });
}

std::optional<double> ExposureBindings::rollValue(FilmRoll::Columns column, const FilmRollMetadata& roll)
{
    switch (column) {
    case FilmRoll::Columns::focalLength:
        return roll.filmRoll.focalLength;
    case FilmRoll::Columns::aperture:
        return roll.filmRoll.aperture;
    case FilmRoll::Columns::shutterSpeed:
        return roll.filmRoll.shutterSpeed;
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

Binding<std::optional<double>> ExposureBindings::roll(
    FilmRoll::Columns column, const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return storedBinding(FieldBinding<std::optional<double>>(rollValue(column, roll), queue,
        [column, id = roll.id()](Database& database, const std::optional<double>& value) {
            RowUpdates::updateRoll(database, id, { column }, { TableRecord::sqlValue(value) });
        },
        rollFailure(column, roll)));
}

Binding<std::optional<double>> ExposureBindings::photo(
    FilmPhoto::Columns column, const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return photos(column, { photo }, queue);
}

Binding<std::optional<double>> ExposureBindings::photos(
    FilmPhoto::Columns column, const QList<PhotoMetadata>& photos, DatabaseQueue& queue)
{
    const std::optional<double> shown = photos.isEmpty() ? std::nullopt : photoValue(column, photos.first());
    return storedBinding(FieldBinding<std::optional<double>>(shown, queue,
        [column, ids = PhotoSelectionBindings::photoIDs(photos)](Database& database, const std::optional<double>& value) {
            RowUpdates::updatePhotos(database, ids, { column }, { TableRecord::sqlValue(value) });
        },
        photoFailure(column, photos.size())));
}

Binding<double> ExposureBindings::exposureCompensation(const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    constexpr auto column = FilmRoll::Columns::exposureCompensation;
    return storedBinding(FieldBinding<double>(roll.filmRoll.exposureCompensation, queue,
        [id = roll.id()](Database& database, const double& value) {
            RowUpdates::updateRoll(database, id, { column }, { value });
        },
        rollFailure(column, roll)));
}
