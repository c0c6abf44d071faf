/*
 * Equality, order and hash all go through the same NFC form, so texts that are equal() share a
 * hash for the same seed.
 */
#include "CanonicalText.h"

#include <QHashFunctions>
#include <QList>

#include <algorithm>

namespace {
QString canonical(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}
} // namespace

bool CanonicalText::equal(const QString& left, const QString& right)
{
    return left == right || canonical(left) == canonical(right);
}

bool CanonicalText::less(const QString& left, const QString& right)
{
    // By UTF-16 units U+10000, stored as 0xD800 0xDC00, would sort before U+FFFD; by UCS-4 it
    // sorts after.
    const QList<uint> a = canonical(left).toUcs4();
    const QList<uint> b = canonical(right).toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

size_t CanonicalText::hash(const QString& text, size_t seed)
{
    return qHash(canonical(text), seed);
}
