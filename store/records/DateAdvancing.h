#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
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

// The rule, over items with `captureDate` and `datePinned`, in the order
// given: a running date starts at `start`; an unpinned item takes the running
// date; a pinned item keeps its date and the count restarts from it; after
// each item the running date moves on by `stepSeconds` (any sign).
//
// A pinned item without a date keeps having none and does not move the
// count: there is no date to restart from, and nothing to overwrite.
template <typename T>
void apply(const QList<T*>& ordered, const QDateTime& start, double stepSeconds)
{
    // Kept in fractional milliseconds so that steps that are not whole
    // milliseconds do not accumulate rounding.
    double running = double(start.toMSecsSinceEpoch());
    const double step = stepSeconds * 1000.0;
    for (T* item : ordered) {
        if (item->datePinned) {
            if (item->captureDate)
                running = double(item->captureDate->toMSecsSinceEpoch());
        } else {
            item->captureDate = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(running)), Qt::UTC);
        }
        running += step;
    }
}

} // namespace DateAdvancing
