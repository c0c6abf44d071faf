#include "LocalizedNumberText.h"

namespace {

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

// Without the invisible marks that set the direction of the text (a Persian
// minus sign is a left-to-right mark and "−"): they are no part of what the
// user reads, and a user typing the sign does not type them.
QString visible(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Format)
            result += c;
    }
    return result;
}

} // namespace

QString LocalizedNumberText::toCodedForm(QStringView typed, const QLocale& locale)
{
    const QString text = visible(typed);
    const QString decimal = visible(locale.decimalPoint());
    const QString group = visible(locale.groupSeparator());
    const QString minus = visible(locale.negativeSign());
    const QString plus = visible(locale.positiveSign());
    // The locale's own digits (Arabic-Indic "٥" in Arabic) as well as ASCII.
    QString digits[10];
    for (int digit = 0; digit < 10; ++digit)
        digits[digit] = locale.toString(digit);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).sliced(i);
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
            i += digits[digit].size();
            continue;
        }
        result += text[i];
        ++i;
    }
    return result;
}
