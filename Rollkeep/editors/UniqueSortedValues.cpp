#include "UniqueSortedValues.h"

bool UniqueSortedValues::sameValue(const QString& left, const QString& right)
{
    return left == right
        || left.normalized(QString::NormalizationForm_C) == right.normalized(QString::NormalizationForm_C);
}

bool UniqueSortedValues::codePointLess(const QString& left, const QString& right)
{
    // UTF-16 code units order the Basic Multilingual Plane by code point, but
    // put a surrogate pair (above U+FFFF) before U+E000–U+FFFF.
    const QList<uint> leftPoints = left.toUcs4();
    const QList<uint> rightPoints = right.toUcs4();
    return std::lexicographical_compare(
        leftPoints.cbegin(), leftPoints.cend(), rightPoints.cbegin(), rightPoints.cend());
}

QStringList UniqueSortedValues::sorted(const QStringList& texts)
{
    QStringList result = texts;
    std::sort(result.begin(), result.end(), &codePointLess);
    return result;
}
