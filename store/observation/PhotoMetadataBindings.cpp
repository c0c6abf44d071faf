/*
 * Turns a photo's record into bindings that pair the field's present value with a closure writing
 * a new one. The closures keep the photo's id rather than its record, and each write is one UPDATE
 * of that photo's row. The three model fields share one template and differ in the columns they
 * name, while the capture date adds a second step that works on the whole roll.
 */
#include "PhotoMetadataBindings.h"

#include "Database.h"
#include "ModelReference.h"
#include "StoreLog.h"
#include "TableRecord.h"

namespace {

FieldWriteFailure failure(const PhotoMetadata& photo, const QString& field, bool print = false)
{
    // A photo without an id is named as photo 0 in the message.
    return { &lcFilmPhoto, QStringLiteral("the %1 of photo %2").arg(field).arg(photo.id.value_or(0)), print };
}

// One UPDATE of the photo's row (none without an id): a photo deleted
// meanwhile is simply not there to change.
void updatePhoto(
    Database& database, std::optional<qint64> photoID, const QString& assignments, QVariantList values)
{
    // Goes last because its placeholder stands in the WHERE clause, behind those of the
    // assignments.
    values << TableRecord::sqlValue(photoID);
    database.execute(QStringLiteral("UPDATE \"filmPhoto\" SET %1 WHERE \"id\" = ?").arg(assignments), values);
}

// A chosen model: its id goes in the first column the assignments name.
template <typename Model>
FieldBinding<std::optional<Model>> referenceBinding(const std::optional<Model>& current,
    const PhotoMetadata& photo, DatabaseQueue& queue, const QString& assignments,
    FieldWriteFailure writeFailure)
{
    return { current, queue,
        [id = photo.id, assignments](Database& database, const std::optional<Model>& model) {
            updatePhoto(database, id, assignments, { ModelReference::idOf(model) });
        },
        std::move(writeFailure) };
}

} // namespace

FieldBinding<std::optional<RKFilmStock>> PhotoMetadataBindings::filmStock(
    const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return referenceBinding(photo.filmStock, photo, queue, QStringLiteral("\"filmStockId\" = ?"),
        failure(photo, QStringLiteral("film stock"), true));
}

FieldBinding<std::optional<RKCamera>> PhotoMetadataBindings::camera(
    const PhotoMetadata& photo, DatabaseQueue& queue)
{
    // The one bound value fills cameraId, while lensId takes a literal NULL. Both change in the
    // same statement, so the new camera is not stored beside the old lens.
    return referenceBinding(photo.camera, photo, queue, QStringLiteral("\"cameraId\" = ?, \"lensId\" = NULL"),
        failure(photo, QStringLiteral("camera")));
}

FieldBinding<std::optional<RKLens>> PhotoMetadataBindings::lens(
    const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return referenceBinding(
        photo.lens, photo, queue, QStringLiteral("\"lensId\" = ?"), failure(photo, QStringLiteral("lens")));
}

FieldBinding<std::optional<QDateTime>> PhotoMetadataBindings::captureDate(
    const PhotoMetadata& photo, DatabaseQueue& queue)
{
    return { photo.captureDate, queue,
        [id = photo.id, rollID = photo.filmRoll.id](
            Database& database, const std::optional<QDateTime>& date) {
            // Both columns follow the one argument: a date is stored with datePinned true, no date
            // as NULL with false.
            updatePhoto(database, id, QStringLiteral("\"captureDate\" = ?, \"datePinned\" = ?"),
                { TableRecord::sqlValue(date), date.has_value() });
            // Runs after the UPDATE, because the dates of the roll's photos are counted from the
            // date and pin just stored.
            if (rollID)
                FilmRoll::advanced({ *rollID }, database);
        },
        failure(photo, QStringLiteral("capture date")) };
}
