/*
 * Counts the whole units of time between two moments, negative when the date lies before the one
 * counted from. Years, months, weeks and days follow the local calendar: a cheap estimate from the
 * date parts goes to wholeSteps, which corrects it by real calendar steps. Hours, minutes and
 * seconds are plain divisions of the elapsed milliseconds.
 */
#include "DateUtilities.h"

#include <functional>

namespace {

using Step = std::function<QDateTime(const QDateTime&, qint64)>;

// The largest count n (toward zero) for which stepping `from` by n units does
// not pass `to`, starting from an estimate that is at most a unit or two off.
qint64 wholeSteps(const QDateTime& from, const QDateTime& to, qint64 estimate, const Step& step)
{
    // Each trial steps from the origin, not from the previous trial, so month ends do not drift:
    // January 31 plus two months is March 31, though plus one is the end of February.
    qint64 n = estimate;
    if (to >= from) {
        // The estimate ignores the time of day: from Monday 18:00 to Tuesday 09:00 it is 1 day,
        // which passes the target, so the count drops to 0.
        while (n > 0 && step(from, n) > to)
            --n;
        while (step(from, n + 1) <= to)
            ++n;
    } else {
        while (n < 0 && step(from, n) < to)
            ++n;
        while (step(from, n - 1) >= to)
            --n;
    }
    return n;
}

qint64 calendarDays(const QDateTime& from, const QDateTime& to)
{
    return wholeSteps(from, to, from.date().daysTo(to.date()),
                      [](const QDateTime& start, qint64 n) { return start.addDays(n); });
}

} // namespace

namespace DateUtilities {

qint64 years(const QDateTime& date, const QDateTime& from)
{
    const QDateTime start = from.toLocalTime();
    const QDateTime end = date.toLocalTime();
    return wholeSteps(start, end, end.date().year() - start.date().year(),
                      [](const QDateTime& origin, qint64 n) { return origin.addYears(int(n)); });
}

qint64 months(const QDateTime& date, const QDateTime& from)
{
    const QDateTime start = from.toLocalTime();
    const QDateTime end = date.toLocalTime();
    // November 2023 to February 2024 gives 12 + 2 - 11 = 3, one too many if the day or time in
    // November is the later one.
    const qint64 estimate = qint64(end.date().year() - start.date().year()) * 12 + end.date().month()
                            - start.date().month();
    return wholeSteps(start, end, estimate,
                      [](const QDateTime& origin, qint64 n) { return origin.addMonths(int(n)); });
}

qint64 weeks(const QDateTime& date, const QDateTime& from)
{
    const QDateTime start = from.toLocalTime();
    const QDateTime end = date.toLocalTime();
    return wholeSteps(start, end, start.date().daysTo(end.date()) / 7,
                      [](const QDateTime& origin, qint64 n) { return origin.addDays(n * 7); });
}

qint64 days(const QDateTime& date, const QDateTime& from)
{
    return calendarDays(from.toLocalTime(), date.toLocalTime());
}

qint64 hours(const QDateTime& date, const QDateTime& from)
{
    // Integer division drops the remainder toward zero: 90 minutes give 1 hour, and -90 minutes
    // give -1.
    return from.msecsTo(date) / (3600 * 1000);
}

qint64 minutes(const QDateTime& date, const QDateTime& from)
{
    return from.msecsTo(date) / (60 * 1000);
}

qint64 seconds(const QDateTime& date, const QDateTime& from)
{
    return from.msecsTo(date) / 1000;
}

QString stringForNow(const QString& format, const QLocale& locale, const QTimeZone& timeZone)
{
    return locale.toString(QDateTime::currentDateTime().toTimeZone(timeZone), format);
}

} // namespace DateUtilities
