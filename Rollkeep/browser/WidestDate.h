#pragma once

#include <QDateTime>

#include <functional>

// The date and time whose text is the widest, as `width` measures the text
// made for one: so that a column of dates opens wide enough for every one.
//
// A date's text is made of its fields, each standing apart (day, month,
// weekday, year, hour, minute, second, the half of the day), so the widest is
// found field by field: the day of a leap year (which holds every day number,
// month and weekday name), then the hour, the minute, the second and the
// year, each keeping the widest found before it.
namespace WidestDate {

QDateTime find(const std::function<qreal(const QDateTime&)>& width);

} // namespace WidestDate
