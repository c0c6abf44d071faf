/*
 * Puts a day name or a long date together with a short time in the given locale.
 */
#include "RelativeDateText.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    const QDateTime local = date.toLocalTime();
    // Counts calendar days, not spans of 24 hours: 23:50 seen from 00:10 is already -1.
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    // Hours and minutes: some locales' short format also shows seconds.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Takes the separator along with the seconds: "h:mm:ss AP" becomes "h:mm AP".
    timeFormat.remove(QRegularExpression(u"[^a-zA-Z]*s+"_s));
    const QString time = locale.toString(local.time(), timeFormat);
    QString day;
    if (days == 0)
        day = u"Today"_s;
    else if (days == -1)
        day = u"Yesterday"_s;
    else if (days == 1)
        day = u"Tomorrow"_s;
    else
        day = locale.toString(local.date(), QLocale::LongFormat);
    return u"%1 at %2"_s.arg(day, time);
}
