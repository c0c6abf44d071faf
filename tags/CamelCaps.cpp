#include "CamelCaps.h"

#include <QChar>
#include <QList>
#include <QTextBoundaryFinder>

namespace {

bool isUppercase(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
}

// Whether a space is due before an uppercase code point appended to `result`:
// not when the result already holds two or more characters and its last one
// begins with an uppercase code point.
bool spaceDueAfter(const QString& result)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, result);
    qsizetype characters = 0;
    qsizetype lastStart = 0;
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        ++characters;
        lastStart = start;
        start = graphemes.position();
    }
    if (characters <= 1)
        return true;
    return !isUppercase(QStringView(result).mid(lastStart).toUcs4().value(0));
}

} // namespace

namespace ExifTags {

QString camelCaps(QStringView text)
{
    if (text.isEmpty())
        return text.toString();

    const QList<uint> codePoints = text.toUcs4();
    QString result = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 1);
    for (qsizetype i = 1; i < codePoints.size(); ++i) {
        const auto codePoint = char32_t(codePoints.at(i));
        if (isUppercase(codePoint) && spaceDueAfter(result))
            result.append(QLatin1Char(' '));
        result.append(QString::fromUcs4(&codePoint, 1));
    }
    return result;
}

QString tagDisplayName(QStringView key)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0 || key.indexOf(QLatin1Char(':'), colon + 1) >= 0)
        return key.toString();
    return camelCaps(key.mid(colon + 1));
}

} // namespace ExifTags
