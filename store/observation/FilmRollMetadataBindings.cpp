/*
 * Builds the bindings through which a view edits one roll: each pairs the value of the record in
 * hand with a write that runs later, inside the transaction setValue() opens. Those writes all end
 * in updateRoll(), one UPDATE keyed by the id the roll had when the binding was made. The capture
 * date and the advance then go on to FilmRoll::advanced() in the same transaction, so an error
 * there undoes the column as well.
 */
#include "FilmRollMetadataBindings.h"

#include "Database.h"
#include "ModelReference.h"
#include "StoreLog.h"
#include "TableRecord.h"

namespace {

FieldWriteFailure failure(const FilmRollMetadata& roll, const QString& field)
{
    // A roll without an id is logged as roll 0. The closing false keeps these failures off
    // standard output.
    return { &lcFilmRoll, QStringLiteral("the %1 of roll %2").arg(field).arg(roll.id().value_or(0)), false };
}

// Writes only the named columns of the roll's row. A row that is gone is an
// error: storing the roll as it was read would bring a deleted roll back.
void updateRoll(
    Database& database, std::optional<qint64> rollID, const QString& assignments, QVariantList values)
{
    if (rollID) {
        // The id goes last because its placeholder follows those of the assignments: camera 3 for
        // roll 7 binds 3, then 7.
        values << *rollID;
        database.execute(
            QStringLiteral("UPDATE \"filmRoll\" SET %1 WHERE \"id\" = ?").arg(assignments), values);
        // SQLite counts a matched row even when its value stays the same, so zero means that no
        // row has this id.
        if (database.changes() > 0)
            return;
    }
    throw StoreError(StoreError::Kind::recordNotFound,
        QStringLiteral("Film roll %1 is no longer in the catalogue.").arg(rollID.value_or(0)));
}

// A new date or advance: the roll's photos are dated again from the row as
// it now stands.
void updateRollDating(
    Database& database, std::optional<qint64> rollID, const QString& column, const QVariant& value)
{
    // This must come first: the dating reads the stored row, and a missing id throws here, before
    // it is dereferenced below.
    updateRoll(database, rollID, QStringLiteral("\"%1\" = ?").arg(column), { value });
    FilmRoll::advanced({ *rollID }, database);
}

// A chosen model: its id goes in the first column the assignments name.
template <typename Model>
FieldBinding<std::optional<Model>> referenceBinding(const std::optional<Model>& current,
    const FilmRollMetadata& roll, DatabaseQueue& queue, const QString& assignments, const QString& field)
{
    return { current, queue,
        [id = roll.id(), assignments](Database& database, const std::optional<Model>& model) {
            updateRoll(database, id, assignments, { ModelReference::idOf(model) });
        },
        failure(roll, field) };
}

} // namespace

FieldBinding<std::optional<RKFilmStock>> FilmRollMetadataBindings::filmStock(
    const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return referenceBinding(
        roll.filmStock, roll, queue, QStringLiteral("\"filmStockId\" = ?"), QStringLiteral("film stock"));
}

FieldBinding<std::optional<RKCamera>> FilmRollMetadataBindings::camera(
    const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    // One statement changes both columns, so no reader finds the new camera with the old lens. The
    // lens is cleared too when the camera is set to none.
    return referenceBinding(roll.camera, roll, queue, QStringLiteral("\"cameraId\" = ?, \"lensId\" = NULL"),
        QStringLiteral("camera"));
}

FieldBinding<std::optional<RKLens>> FilmRollMetadataBindings::lens(
    const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return referenceBinding(roll.lens, roll, queue, QStringLiteral("\"lensId\" = ?"), QStringLiteral("lens"));
}

FieldBinding<std::optional<QDateTime>> FilmRollMetadataBindings::captureDate(
    const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return { roll.captureDate, queue,
        [id = roll.id()](Database& database, const std::optional<QDateTime>& date) {
            updateRollDating(database, id, QStringLiteral("captureDate"), TableRecord::sqlValue(date));
        },
        failure(roll, QStringLiteral("capture date")) };
}

FieldBinding<std::optional<double>> FilmRollMetadataBindings::dateAdvance(
    const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return { roll.dateAdvance, queue,
        [id = roll.id()](Database& database, const std::optional<double>& advance) {
            updateRollDating(database, id, QStringLiteral("dateAdvance"), TableRecord::sqlValue(advance));
        },
        failure(roll, QStringLiteral("date advance")) };
}
