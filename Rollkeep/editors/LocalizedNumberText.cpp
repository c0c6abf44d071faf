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

} // namespace

QString LocalizedNumberText::toCodedForm(QStringView text, const QLocale& locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!group.isEmpty() && group != decimal && text.sliced(i).startsWith(group)
            && isGroupingAt(text, i, group.size())) {
            i += group.size();
            continue;
        }
        if (!decimal.isEmpty() && decimal != u"." && text.sliced(i).startsWith(decimal)) {
            result += u'.';
            i += decimal.size();
            continue;
        }
        // Some locales write their own minus sign (U+2212).
        if (!minus.isEmpty() && minus != u"-" && text.sliced(i).startsWith(minus)) {
            result += u'-';
            i += minus.size();
            continue;
        }
        if (!plus.isEmpty() && plus != u"+" && text.sliced(i).startsWith(plus)) {
            result += u'+';
            i += plus.size();
            continue;
        }
        result += text[i];
        ++i;
    }
    return result;
}
