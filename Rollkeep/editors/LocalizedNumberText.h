#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

// The exposure formats read numbers in one locale-independent form ("2.8").
// A field shows them in the user's locale ("2,8" in German, "٢٫٨" in
// Arabic), so what the user types is brought into that form first: the
// locale's own digits become ASCII digits, its grouping separators between
// digit groups are dropped, its decimal separator becomes "." and its own
// plus and minus signs "+" and "-"; the invisible marks that set the
// direction of the text are dropped. A "." that is not a grouping separator
// stays a decimal point, so "2.8" keeps working in a locale with a decimal
// comma.
namespace LocalizedNumberText {

QString toCodedForm(QStringView text, const QLocale& locale = QLocale());

} // namespace LocalizedNumberText
