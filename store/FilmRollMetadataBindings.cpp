/*
 * Makes a roll's fields editable one at a time: each binding holds the value as it was read, the
 * queue, a function that stores a new value, and the words for a failed write. The write functions
 * capture the roll's id and not the roll, so an edit touches just the columns it names and leaves
 * the others as they stand in the row. All of them end in updateRoll, which throws when no row was
 * written; the two dating fields then have the photos stepped again.
 */
#include "FilmRollMetadataBindings.h"

#include "Database.h"
#include "ModelReference.h"
#include "StoreLog.h"
#include "TableRecord.h"

namespace {

// Put together when the binding is made, not when a write fails; a roll without an id is named as
// roll 0.
FieldWriteFailure failure(const FilmRollMetadata& roll, const QString& field)
{
    return {&lcFilmRoll, QStringLiteral("the %1 of roll %2").arg(field).arg(roll.id().value_or(0)), false};
}

// Writes only the named columns of the roll's row. A row that is gone is an
// error: storing the roll as it was read would bring a deleted roll back.
void updateRoll(Database& database, std::optional<qint64> rollID, const QString& assignments, QVariantList values)
{
    if (rollID) {
        // The id goes last because its placeholder closes the statement; the values before it must
        // follow the order of the placeholders in the assignments.
        values << *rollID;
        database.execute(QStringLiteral("UPDATE \"filmRoll\" SET %1 WHERE \"id\" = ?").arg(assignments), values);
        // SQLite counts the rows an UPDATE matches, even where the new value equals the old, so 0
        // here means the row is gone and not that nothing differed.
        if (database.changes() > 0)
            return;
    }
    throw StoreError(StoreError::Kind::recordNotFound,
                     QStringLiteral("Film roll %1 is no longer in the catalogue.").arg(rollID.value_or(0)));
}

// A new date or advance: the roll's photos are dated again from the row as
// it now stands.
void updateRollDating(Database& database, std::optional<qint64> rollID, const QString& column, const QVariant& value)
{
    // The column name becomes part of the SQL text, so callers pass a literal; the value itself is
    // bound.
    updateRoll(database, rollID, QStringLiteral("\"%1\" = ?").arg(column), {value});
    // Reading the id without a check relies on updateRoll, which throws when there is none. It
    // must also run first, as the dates are worked out from the stored row.
    FilmRoll::advanced({*rollID}, database);
}

} // namespace

FieldBinding<std::optional<RKFilmStock>> FilmRollMetadataBindings::filmStock(const FilmRollMetadata& roll,
                                                                             DatabaseQueue& queue)
{
    return {roll.filmStock, queue,
            [id = roll.id()](Database& database, const std::optional<RKFilmStock>& stock) {
                updateRoll(database, id, QStringLiteral("\"filmStockId\" = ?"), {ModelReference::idOf(stock)});
            },
            failure(roll, QStringLiteral("film stock"))};
}

FieldBinding<std::optional<RKCamera>> FilmRollMetadataBindings::camera(const FilmRollMetadata& roll,
                                                                       DatabaseQueue& queue)
{
    return {roll.camera, queue,
            [id = roll.id()](Database& database, const std::optional<RKCamera>& camera) {
                // The lens is cleared in the same statement, so no row pairs the new camera with
                // the lens picked for the old one. Picking the same camera again clears it too.
                updateRoll(database, id, QStringLiteral("\"cameraId\" = ?, \"lensId\" = NULL"),
                           {ModelReference::idOf(camera)});
            },
            failure(roll, QStringLiteral("camera"))};
}

FieldBinding<std::optional<RKLens>> FilmRollMetadataBindings::lens(const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return {roll.lens, queue,
            [id = roll.id()](Database& database, const std::optional<RKLens>& lens) {
                updateRoll(database, id, QStringLiteral("\"lensId\" = ?"), {ModelReference::idOf(lens)});
            },
            failure(roll, QStringLiteral("lens"))};
}

FieldBinding<std::optional<QDateTime>> FilmRollMetadataBindings::captureDate(const FilmRollMetadata& roll,
                                                                             DatabaseQueue& queue)
{
    return {roll.captureDate, queue,
            [id = roll.id()](Database& database, const std::optional<QDateTime>& date) {
                updateRollDating(database, id, QStringLiteral("captureDate"), TableRecord::sqlValue(date));
            },
            failure(roll, QStringLiteral("capture date"))};
}

FieldBinding<std::optional<double>> FilmRollMetadataBindings::dateAdvance(const FilmRollMetadata& roll,
                                                                          DatabaseQueue& queue)
{
    return {roll.dateAdvance, queue,
            [id = roll.id()](Database& database, const std::optional<double>& advance) {
                updateRollDating(database, id, QStringLiteral("dateAdvance"), TableRecord::sqlValue(advance));
            },
            failure(roll, QStringLiteral("date advance"))};
}
