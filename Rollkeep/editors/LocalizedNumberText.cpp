/*
 * Rewrites a typed number from left to right. At each position it tries the locale's group
 * separator, decimal separator, signs and digits, and copies the character unchanged if none fits.
 * It does not check that the result is a number: letters or a second decimal point come out as
 * well.
 */
#include "LocalizedNumberText.h"

#include "ViewSupport.h"

namespace {

// An index outside the text counts as no digit, so isGroupingAt may look before the start and past
// the end.
bool isDigitAt(QStringView text, qsizetype index)
{
    return index >= 0 && index < text.size() && text[index].isDigit();
}

// A grouping separator stands between a digit and exactly three digits that
// end the digit run ("1.000" and "1.000,5" in German, "1,000" in English).
bool isGroupingAt(QStringView text, qsizetype index, qsizetype separatorLength)
{
    const qsizetype next = index + separatorLength;
    return isDigitAt(text, index - 1) && isDigitAt(text, next) && isDigitAt(text, next + 1)
        && isDigitAt(text, next + 2) && !isDigitAt(text, next + 3);
}

} // namespace

QString LocalizedNumberText::toCodedForm(QStringView typed, const QLocale& locale)
{
    const QString text = withoutDirectionMarks(typed);
    const QString decimal = withoutDirectionMarks(locale.decimalPoint());
    const QString group = withoutDirectionMarks(locale.groupSeparator());
    const QString minus = withoutDirectionMarks(locale.negativeSign());
    const QString plus = withoutDirectionMarks(locale.positiveSign());
    // The locale's own digits (Arabic-Indic "٥" in Arabic) as well as ASCII.
    QString digits[10];
    for (int digit = 0; digit < 10; ++digit)
        digits[digit] = locale.toString(digit);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).sliced(i);
        // In German "1.234,5" loses its "." and becomes "1234.5". In "2.8" only one digit follows
        // the ".", and in "1.0000" four do, so there it is copied as a decimal point.
        if (!group.isEmpty() && group != decimal && rest.startsWith(group) && isGroupingAt(text, i, group.size())) {
            i += group.size();
            continue;
        }
        if (!decimal.isEmpty() && decimal != u"." && rest.startsWith(decimal)) {
            result += u'.';
            i += decimal.size();
            continue;
        }
        // Some locales write their own minus sign (U+2212).
        if (!minus.isEmpty() && minus != u"-" && rest.startsWith(minus)) {
            result += u'-';
            i += minus.size();
            continue;
        }
        if (!plus.isEmpty() && plus != u"+" && rest.startsWith(plus)) {
            result += u'+';
            i += plus.size();
            continue;
        }
        int digit = 0;
        while (digit < 10 && !rest.startsWith(digits[digit]))
            ++digit;
        if (digit < 10) {
            result += QChar(u'0' + digit);
            // Advances by the length of the digit as the locale writes it, which may be more than
            // one UTF-16 unit.
            i += digits[digit].size();
            continue;
        }
        // ASCII digits typed in a locale with digits of its own also end up here.
        result += text[i];
        ++i;
    }
    return result;
}
