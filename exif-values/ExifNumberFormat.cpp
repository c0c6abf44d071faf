/*
 * Converts numbers to text and back along two separate paths. display() rounds through
 * displayRounded() and writes in the current locale, which the film speed and compensation texts
 * use as well. coded() and parseCoded() use no locale, so a finite number written by the one is
 * read back by the other whatever the user's settings. trimmed() is a step before parsing: it cuts
 * what surrounds a number off both ends, with isLetterOrBlank() as a ready test, and leaves
 * judging the rest to parseCoded().
 */
#include "ExifNumberFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

// The shown number keeps at most six fraction digits, rounded half away from
// zero; very large values have no fraction digits to lose.
double displayRounded(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return value;
    // One third scales to 333333.33, rounds to 333333 and comes back as 0.333333. A tiny
    // -0.0000001 rounds to negative zero, which the next step replaces.
    const double rounded = std::round(value * 1e6) / 1e6;
    return rounded == 0 ? 0.0 : rounded; // no "-0"
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString ExifNumberFormat::display(double value, Grouping grouping)
{
    QLocale locale;
    if (grouping == Grouping::none)
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(displayRounded(value), 'f', QLocale::FloatingPointShortest);
}

QString ExifNumberFormat::coded(double value)
{
    // Negative zero compares equal to 0, so it is swapped for a plain 0.0 and "-0" is never
    // written.
    return QString::number(value == 0 ? 0.0 : value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> ExifNumberFormat::parseCoded(QStringView text)
{
    qsizetype start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        start = 1;
    }
    int digits = 0;
    int points = 0;
    QByteArray latin;
    latin.reserve(text.size());
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            ++digits;
        } else if (c == u'.') {
            if (++points > 1)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        latin.append(char(c.unicode()));
    }
    // A lone sign or a lone "." gets through the loop without a digit and is refused here; ".5"
    // and "5." have one and go on.
    if (digits == 0)
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(
        latin.constData(), latin.constData() + latin.size(), value, std::chars_format::fixed);
    // A run of digits too large for a double sets error, so it counts as no number instead of
    // becoming infinity.
    if (error != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return negative ? -value : value;
}

QStringView ExifNumberFormat::trimmed(QStringView text, bool (*strip)(char32_t))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const bool pair
            = begin + 1 < end && text[begin].isHighSurrogate() && text[begin + 1].isLowSurrogate();
        const char32_t code
            = pair ? QChar::surrogateToUcs4(text[begin], text[begin + 1]) : text[begin].unicode();
        if (!strip(code))
            break;
        begin += pair ? 2 : 1;
    }
    while (end > begin) {
        const bool pair
            = end - 2 >= begin && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
        const char32_t code
            = pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (!strip(code))
            break;
        end -= pair ? 2 : 1;
    }
    // The result points into the caller's characters and is valid only as long as they are.
    return text.sliced(begin, end - begin);
}

bool ExifNumberFormat::isLetterOrBlank(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c) || QChar::isSpace(c);
}

QString ExifNumberFormat::isoSpeedText(qint64 value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString ExifNumberFormat::exposureCompensationText(double value)
{
    const QString number = display(value);
    // The sign follows the number as shown: a value that rounds to zero is "0".
    if (displayRounded(value) > 0)
        return QLocale().positiveSign() + number;
    // A negative number already has its sign from display().
    return number;
}
