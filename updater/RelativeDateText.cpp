#include "RelativeDateText.h"

using namespace Qt::StringLiterals;

QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    const QDateTime local = date.toLocalTime();
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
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
