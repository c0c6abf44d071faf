/*
 * Runs each dating change as one job on the database queue: update the columns, then let
 * FilmRoll::advanced() date the affected rolls again in the same transaction. The set functions
 * return the future of that job, with failures logged on the way. The binding functions wrap them
 * for editors: they keep a local copy of the value, pass each new value to the matching set
 * function and drop the future.
 */
#include "DatingWrites.h"

#include "DatabaseQueue.h"
#include "RowUpdates.h"
#include "StoreError.h"
#include "StoreLog.h"
#include "TableRecord.h"

#include <algorithm>
#include <memory>

namespace {

// The store's own errors carry a QString description; other exceptions offer only what(), decoded
// as local 8-bit text.
QString describe(const QException& error)
{
    if (const auto* ours = dynamic_cast<const RollkeepError*>(&error))
        return ours->description();
    return QString::fromLocal8Bit(error.what());
}

// Shared by the roll setters, which differ only in column and value type. The lambda captures
// copies, since it runs after this call may have returned.
template <typename T>
QFuture<void> setRollColumn(
    std::optional<qint64> rollID, FilmRoll::Columns column, const std::optional<T>& value, DatabaseQueue& queue)
{
    return queue
        .writeAsync([rollID, column, value](Database& database) {
            // Throwing here ends the transaction, so the dating below never runs for a roll that
            // was not updated.
            if (!RowUpdates::updateRoll(database, rollID, { column }, { TableRecord::sqlValue(value) })) {
                throw StoreError(StoreError::Kind::recordNotFound,
                    QStringLiteral("Film roll %1 is no longer in the catalogue.").arg(rollID.value_or(0)));
            }
            // Dereferenced without a check because an absent id matches no row and has already
            // thrown above.
            FilmRoll::advanced({ *rollID }, database);
        })
        .onFailed([column, rollID](const QException& error) {
            qCCritical(lcFilmRoll, "Could not set the %s of roll %lld: %s", qUtf8Printable(FilmRoll::columnName(column)),
                rollID.value_or(0), qUtf8Printable(describe(error)));
        });
}

// The getter and setter share one heap value, so copies of the binding stay in step. It changes
// before the write is handed over, so a field reading back at once sees the new value while the
// job still waits.
template <typename T> Binding<T> handingOver(T initial, std::function<void(const T&)> write)
{
    auto current = std::make_shared<T>(std::move(initial));
    return Binding<T>([current] { return *current; },
        [current, write = std::move(write)](const T& value) {
            *current = value;
            write(value);
        });
}

} // namespace

QFuture<void> DatingWrites::setRollCaptureDate(
    std::optional<qint64> rollID, const std::optional<QDateTime>& date, DatabaseQueue& queue)
{
    return setRollColumn(rollID, FilmRoll::Columns::captureDate, date, queue);
}

QFuture<void> DatingWrites::setRollDateAdvance(
    std::optional<qint64> rollID, const std::optional<double>& seconds, DatabaseQueue& queue)
{
    return setRollColumn(rollID, FilmRoll::Columns::dateAdvance, seconds, queue);
}

QFuture<void> DatingWrites::setPhotoCaptureDate(
    const QList<std::optional<qint64>>& photoIDs, const std::optional<QDateTime>& date, DatabaseQueue& queue)
{
    return queue
        .writeAsync([photoIDs, date](Database& database) {
            // Both columns change together, so a photo with a date is pinned and one without is
            // not. The result names the rolls touched, each once: photos in rolls 7, 2 and 7 give
            // 2 and 7.
            const QSet<qint64> rolls = RowUpdates::updatePhotos(database, photoIDs,
                { FilmPhoto::Columns::captureDate, FilmPhoto::Columns::datePinned },
                { TableRecord::sqlValue(date), date.has_value() });
            QList<qint64> rollIDs(rolls.begin(), rolls.end());
            // A QSet has no defined order; sorting makes the rolls be dated in the same order each
            // time.
            std::sort(rollIDs.begin(), rollIDs.end());
            FilmRoll::advanced(rollIDs, database);
        })
        .onFailed([count = photoIDs.size()](const QException& error) {
            qCCritical(lcFilmPhoto, "Could not set the capture date of %lld photos: %s", qint64(count),
                qUtf8Printable(describe(error)));
        });
}

Binding<std::optional<QDateTime>> DatingWrites::rollCaptureDate(const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    // Keeps the queue as a pointer, so the queue must outlive the binding.
    return handingOver<std::optional<QDateTime>>(roll.filmRoll.captureDate,
        [id = roll.id(), queue = &queue](const std::optional<QDateTime>& date) { setRollCaptureDate(id, date, *queue); });
}

Binding<std::optional<double>> DatingWrites::rollDateAdvance(const FilmRollMetadata& roll, DatabaseQueue& queue)
{
    return handingOver<std::optional<double>>(roll.filmRoll.dateAdvance,
        [id = roll.id(), queue = &queue](const std::optional<double>& seconds) { setRollDateAdvance(id, seconds, *queue); });
}

Binding<std::optional<QDateTime>> DatingWrites::photoCaptureDate(
    const PhotoSelection& photos, DatabaseQueue& queue)
{
    return handingOver<std::optional<QDateTime>>(photos.first() ? photos.first()->captureDate : std::nullopt,
        [ids = photos.ids(), queue = &queue](
            const std::optional<QDateTime>& date) { setPhotoCaptureDate(ids, date, *queue); });
}
