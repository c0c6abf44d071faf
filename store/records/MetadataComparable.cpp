/*
 * Compares two metadata records by one chosen text, negating the result for descending order.
 */
#include "MetadataComparable.h"

#include "TextUtilities.h"

#include <QHashFunctions>

MetaComparator::MetaComparator(Text text, Qt::SortOrder order) : m_text(std::move(text)), m_order(order)
{
}

int MetaComparator::compare(const MetadataComparable& left, const MetadataComparable& right) const
{
    const int result = TextUtilities::localizedStandardCompare(m_text(left), m_text(right));
    return m_order == Qt::AscendingOrder ? result : -result;
}

// Hashes only the order, matching equality, so equal comparators hash alike.
size_t qHash(const MetaComparator& comparator, size_t seed)
{
    return qHash(int(comparator.order()), seed);
}
