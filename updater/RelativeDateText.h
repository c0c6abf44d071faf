#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// A date in the long form with the time in hours and minutes, in local time, where the
// day is named relative to `now` when it is close: "Today at 14:05",
// "Yesterday at 09:30", "Tomorrow at 08:00", otherwise for example
// "Friday, 5 January 2024 at 15:04".
QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());
