#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

// The exposure formats read numbers in one locale-independent form ("2.8").
// A field shows them in the user's locale ("2,8" in German), so what the
// user types is brought into that form first: the locale's grouping
// separators between digit groups are dropped and its decimal separator
// becomes "."; its own plus and minus signs become "+" and "-". A "." that is not a grouping separator stays a decimal point,
// so "2.8" keeps working in a locale with a decimal comma.
namespace LocalizedNumberText {

QString toCodedForm(QStringView text, const QLocale& locale = QLocale());

} // namespace LocalizedNumberText
