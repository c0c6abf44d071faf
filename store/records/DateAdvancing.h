#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// The one rule by which a roll's photos are dated from the roll's capture
// date and date advance, and the one order in which they are stepped.
namespace DateAdvancing {

// The stepping order: file names as SQLite's default (BINARY) collation
// orders them, by their UTF-8 bytes, so "IMG_10" comes before "IMG_9". The
// roll's own advancing sorts in SQL with ORDER BY filename; every stepping
// done in C++ uses this so both agree.
bool fileNameLess(const QString& left, const QString& right);

// The items of `list` (anything with a `filename`) in stepping order; items
// with equal file names keep their order in the list.
template <typename T>
QList<T*> inFileNameOrder(QList<T>& list)
{
    QList<T*> ordered;
    ordered.reserve(list.size());
    for (T& item : list)
        ordered.append(&item);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const T* a, const T* b) { return fileNameLess(a->filename, b->filename); });
    return ordered;
}

// An advance of whole days (86,400 seconds times a whole number, of either
// sign, as the date advance picker stores "1 Day" or "7 Days") steps the
// calendar: that many days on, at the same clock time in the machine's zone,
// the zone dates are shown in, so the clocks changing between two frames
// does not move the time of day. The number of days, or none for an advance
// that is an exact duration.
std::optional<qint64> calendarDays(double stepSeconds);

// `date` moved on by `steps` advances of `stepSeconds`: calendar days for
// an advance of whole days, otherwise that many exact durations.
QDateTime advanced(const QDateTime& date, qint64 steps, double stepSeconds);

// The rule, over items with `captureDate` and `datePinned`, in the order
// given: a running date starts at `start`; an unpinned item takes the running
// date; a pinned item keeps its date and the count restarts from it; after
// each item the running date moves on by one advance of `stepSeconds`.
//
// A pinned item without a date keeps having none and does not move the
// count: there is no date to restart from, and nothing to overwrite.
template <typename T>
void apply(const QList<T*>& ordered, const QDateTime& start, double stepSeconds)
{
    // Each date is counted from the last date the count started at, rather
    // than from the item before, so that steps that are not whole
    // milliseconds do not accumulate rounding, and a calendar step that
    // lands in the hour the clocks skip does not shift the frames after it.
    QDateTime from = start;
    qint64 steps = 0;
    for (T* item : ordered) {
        if (item->datePinned) {
            if (item->captureDate) {
                from = *item->captureDate;
                steps = 0;
            }
        } else {
            item->captureDate = advanced(from, steps, stepSeconds);
        }
        ++steps;
    }
}

} // namespace DateAdvancing
