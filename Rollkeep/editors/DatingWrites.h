#pragma once

#include "Binding.h"
#include "FilmRollMetadata.h"
#include "PhotoSelection.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <optional>

class DatabaseQueue;

// Writes that date a roll's photos again: a roll's capture date or date
// advance, or the pinned dates of photos. Re-dating a roll of a thousand
// scans takes a while, so each write is one awaited transaction on the
// database queue's worker (the window never waits for it), in the order the
// writes were made. The column change and the re-dating commit together or
// not at all; a failure is logged.
namespace DatingWrites {

// Only the roll's own column changes; a roll whose row is gone (or that has
// no id) is not stored again: the write fails and nothing is dated.
QFuture<void> setRollCaptureDate(std::optional<qint64> rollID, const std::optional<QDateTime>& date,
    DatabaseQueue& queue);
QFuture<void> setRollDateAdvance(std::optional<qint64> rollID, const std::optional<double>& seconds,
    DatabaseQueue& queue);
// A date pins the photos, none unpins them; then each of their rolls (as
// stored then) is dated again once. Absent ids match no row.
QFuture<void> setPhotoCaptureDate(
    const QList<std::optional<qint64>>& photoIDs, const std::optional<QDateTime>& date, DatabaseQueue& queue);

// The same as bindings: each reads the value the record held when the
// binding was made (then the value last handed over) and writes as above.
Binding<std::optional<QDateTime>> rollCaptureDate(const FilmRollMetadata& roll, DatabaseQueue& queue);
Binding<std::optional<double>> rollDateAdvance(const FilmRollMetadata& roll, DatabaseQueue& queue);
// The first photo's date (none for an empty selection).
Binding<std::optional<QDateTime>> photoCaptureDate(const PhotoSelection& photos, DatabaseQueue& queue);

} // namespace DatingWrites
