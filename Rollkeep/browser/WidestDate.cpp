#include "WidestDate.h"

namespace {

// Keeps, of the candidates made from 0 to `count` - 1, the widest valid one
// (a local time a clock change skips is none).
QDateTime widest(QDateTime best, int count, const std::function<QDateTime(int)>& candidate,
                 const std::function<qreal(const QDateTime&)>& width)
{
    qreal bestWidth = width(best);
    for (int n = 0; n < count; ++n) {
        const QDateTime date = candidate(n);
        if (!date.isValid())
            continue;
        const qreal dateWidth = width(date);
        if (dateWidth > bestWidth) {
            best = date;
            bestWidth = dateWidth;
        }
    }
    return best;
}

} // namespace

namespace WidestDate {

QDateTime find(const std::function<qreal(const QDateTime&)>& width)
{
    const QDate leapYear(2028, 1, 1);
    QDateTime best(leapYear, QTime(12, 0));
    best = widest(best, leapYear.daysInYear(), [&](int n) {
        return QDateTime(leapYear.addDays(n), best.time());
    }, width);
    best = widest(best, 24, [&](int hour) {
        return QDateTime(best.date(), QTime(hour, best.time().minute()));
    }, width);
    best = widest(best, 60, [&](int minute) {
        return QDateTime(best.date(), QTime(best.time().hour(), minute));
    }, width);
    best = widest(best, 60, [&](int second) {
        return QDateTime(best.date(), QTime(best.time().hour(), best.time().minute(), second));
    }, width);
    // The years a scan may carry; 29 February only comes back in leap years.
    best = widest(best, 200, [&](int year) {
        const QDate date(1900 + year, best.date().month(), best.date().day());
        return date.isValid() ? QDateTime(date, best.time()) : QDateTime();
    }, width);
    return best;
}

} // namespace WidestDate
