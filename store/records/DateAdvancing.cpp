#include "DateAdvancing.h"

#include <cmath>

namespace DateAdvancing {

namespace {
constexpr double secondsPerDay = 86400;
}

bool fileNameLess(const QString& left, const QString& right)
{
    // UTF-8 byte order is code-point order; QString's own comparison orders
    // UTF-16 code units, which differs for characters beyond U+FFFF.
    return left.toUtf8() < right.toUtf8();
}

std::optional<qint64> calendarDays(double stepSeconds)
{
    const double days = stepSeconds / secondsPerDay;
    if (days == 0 || days != std::trunc(days) || std::fabs(days) > 1e9)
        return std::nullopt;
    return qint64(days);
}

QDateTime advanced(const QDateTime& date, qint64 steps, double stepSeconds)
{
    // Not through the local time: in the hour the clocks go back, its clock
    // time would name the first of the two moments it stands for.
    if (steps == 0)
        return date;
    if (const std::optional<qint64> days = calendarDays(stepSeconds))
        return date.toLocalTime().addDays(steps * *days).toUTC();
    const double milliseconds = double(date.toMSecsSinceEpoch()) + double(steps) * stepSeconds * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)), Qt::UTC);
}

} // namespace DateAdvancing
