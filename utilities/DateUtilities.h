#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Whole-unit differences between two moments in the user's calendar and time
// zone: positive when `date` is later than `from`, negative when earlier, and
// counting only units that have fully passed.
namespace DateUtilities {

qint64 years(const QDateTime& date, const QDateTime& from);
qint64 months(const QDateTime& date, const QDateTime& from);
qint64 weeks(const QDateTime& date, const QDateTime& from);
qint64 days(const QDateTime& date, const QDateTime& from);
qint64 hours(const QDateTime& date, const QDateTime& from);
qint64 minutes(const QDateTime& date, const QDateTime& from);
qint64 seconds(const QDateTime& date, const QDateTime& from);

// The present moment written with the format, in the locale and time zone.
QString stringForNow(const QString& format, const QLocale& locale = QLocale(),
                     const QTimeZone& timeZone = QTimeZone::systemTimeZone());

} // namespace DateUtilities
