#include "StoreDate.h"



namespace StoreDate {

namespace {

// Reads exactly `count` ASCII digits at `position`; -1 when any is missing.
int digits(QStringView text, qsizetype position, int count)
{
    if (position + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(position + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Writes `value` as `count` decimal digits ending before `end`.
void putDigits(char16_t* end, int value, int count)
{
    for (int i = 0; i < count; ++i) {
        *--end = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

} // namespace

QString toText(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // Built by hand: QDateTime::toString follows the locale's digits in some
    // builds, and this form must never change. Digit by digit, as a write of
    // a roll's dates makes thousands of these; a year of other than four
    // digits takes the general form.
    if (d.year() < 0 || d.year() > 9999)
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(),
                                 t.minute(), t.second(), t.msec());
    char16_t text[] = u"0000-00-00 00:00:00.000";
    putDigits(text + 4, d.year(), 4);
    putDigits(text + 7, d.month(), 2);
    putDigits(text + 10, d.day(), 2);
    putDigits(text + 13, t.hour(), 2);
    putDigits(text + 16, t.minute(), 2);
    putDigits(text + 19, t.second(), 2);
    putDigits(text + 23, t.msec(), 3);
    return QString::fromUtf16(text, 23);
}

std::optional<QDateTime> fromText(QStringView text)
{
    // yyyy-MM-dd[ HH:mm[:ss[.SSS]]], also with "T" between date and time.
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (text.size() > 10) {
        if (text.at(10) != u' ' && text.at(10) != u'T')
            return std::nullopt;
        hour = digits(text, 11, 2);
        minute = digits(text, 14, 2);
        if (hour < 0 || minute < 0 || text.size() < 16 || text.at(13) != u':')
            return std::nullopt;
        qsizetype end = 16;
        if (text.size() > 16) {
            if (text.at(16) != u':')
                return std::nullopt;
            second = digits(text, 17, 2);
            if (second < 0)
                return std::nullopt;
            end = 19;
            if (text.size() > 19 && text.at(19) == u'.') {
                // Any number of fraction digits; milliseconds are kept.
                qsizetype i = 20;
                int scale = 100;
                while (i < text.size() && text.at(i).isDigit()) {
                    msec += (text.at(i).unicode() - u'0') * scale;
                    scale /= 10;
                    ++i;
                }
                if (i == 20)
                    return std::nullopt;
                end = i;
            }
        }
        if (end != text.size())
            return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QDateTime fromSeconds(double secondsSince1970)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(secondsSince1970 * 1000.0), Qt::UTC);
}

QString toDocumentText(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> fromDocumentText(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace StoreDate
