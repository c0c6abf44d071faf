/*
 * Makes a photo's own fields editable one at a time, each binding pairing the value as read with a
 * function that updates just its columns in the photo's row. The functions capture ids, not the
 * photo, and write through updatePhoto, which does not check whether a row was there. A capture
 * date goes further: it also sets the photo's pin and has the roll's dates stepped again.
 */
#include "PhotoMetadataBindings.h"

#include "Database.h"
#include "ModelReference.h"
#include "StoreLog.h"
#include "TableRecord.h"

namespace {

FieldWriteFailure failure(const PhotoMetadata& photo, const QString& field, bool print = false)
{
    return {&lcFilmPhoto, QStringLiteral("the %1 of photo %2").arg(field).arg(photo.id.value_or(0)), print};
}

// One UPDATE of the photo's row (none without an id): a photo deleted
// meanwhile is simply not there to change.
void updatePhoto(Database& database, std::optional<qint64> photoID, const QString& assignments,
                 QVariantList values)
{
    // The id is bound last, for the closing placeholder. A missing id is bound as NULL, and since
    // "id" = NULL is never true in SQL, no row changes.
    values << TableRecord::sqlValue(photoID);
    database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET %1 WHERE \"id\" = ?").arg(assignments), values);
}

} // namespace

FieldBinding<std::optional<RKFilmStock>> PhotoMetadataBindings::filmStock(const PhotoMetadata& photo,
                                                                          DatabaseQueue& queue)
{
    return {photo.filmStock, queue,
            [id = photo.id](Database& database, const std::optional<RKFilmStock>& stock) {
                updatePhoto(database, id, QStringLiteral("\"filmStockId\" = ?"), {ModelReference::idOf(stock)});
            },
            failure(photo, QStringLiteral("film stock"), true)};
}

FieldBinding<std::optional<RKCamera>> PhotoMetadataBindings::camera(const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return {photo.camera, queue,
            [id = photo.id](Database& database, const std::optional<RKCamera>& camera) {
                // One statement sets the camera and drops the lens, so the old camera's lens never
                // stays beside the new camera.
                updatePhoto(database, id, QStringLiteral("\"cameraId\" = ?, \"lensId\" = NULL"),
                            {ModelReference::idOf(camera)});
            },
            failure(photo, QStringLiteral("camera"))};
}

FieldBinding<std::optional<RKLens>> PhotoMetadataBindings::lens(const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return {photo.lens, queue,
            [id = photo.id](Database& database, const std::optional<RKLens>& lens) {
                updatePhoto(database, id, QStringLiteral("\"lensId\" = ?"), {ModelReference::idOf(lens)});
            },
            failure(photo, QStringLiteral("lens"))};
}

FieldBinding<std::optional<QDateTime>> PhotoMetadataBindings::captureDate(const PhotoMetadata& photo,
                                                                          DatabaseQueue& queue)
{
    return {photo.captureDate, queue,
            [id = photo.id, rollID = photo.filmRoll.id](Database& database, const std::optional<QDateTime>& date) {
                // Date and pin change together: a date given here is stored with the pin set, and
                // clearing the date stores NULL and takes the pin off.
                updatePhoto(database, id, QStringLiteral("\"captureDate\" = ?, \"datePinned\" = ?"),
                            {TableRecord::sqlValue(date), date.has_value()});
                // Comes after the update so that the stepping finds the new date and pin in the
                // row. The roll is the one the photo had when the binding was made; a photo
                // without a roll has nothing to step.
                if (rollID)
                    FilmRoll::advanced({*rollID}, database);
            },
            failure(photo, QStringLiteral("capture date"))};
}
