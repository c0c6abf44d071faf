/*
 * Tells at run time whether a variant holds an empty collection: text and bytes by type id, other
 * containers through Qt's iterable views. A value of no such kind counts as filled.
 */
#include "DictionaryMerging.h"

namespace DictionaryMerging {

bool isEmptyCollection(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty();
    default:
        break;
    }
    if (value.canConvert<QSequentialIterable>())
        return value.value<QSequentialIterable>().size() == 0;
    if (value.canConvert<QAssociativeIterable>())
        return value.value<QAssociativeIterable>().size() == 0;
    return false;
}

} // namespace DictionaryMerging
