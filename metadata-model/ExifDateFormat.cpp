/*
 * Turns a moment into local EXIF text and its offset, and such text back into a moment.
 */
#include "ExifDateFormat.h"

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString pattern = u"yyyy:MM:dd HH:mm:ss"_s;
}

QString ExifDateFormat::text(const QDateTime& date)
{
    // Qt formats digits the same in every locale; only the zone matters here.
    return date.toLocalTime().toString(pattern);
}

QString ExifDateFormat::offsetText(const QDateTime& date)
{
    const int seconds = date.toLocalTime().offsetFromUtc();
    // The sign is kept apart from the digits: -12600 seconds gives 210 minutes, so "-03:30".
    const int minutes = std::abs(seconds) / 60;
    return u"%1%2:%3"_s.arg(QChar(seconds < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

std::optional<QDateTime> ExifDateFormat::parse(const QString& text)
{
    const QDateTime local = QDateTime::fromString(text, pattern);
    if (!local.isValid())
        return std::nullopt;
    // The pattern has no zone, so the text was read as local time.
    return local.toUTC();
}
