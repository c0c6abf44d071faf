#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

// Groups records by one text field (the makes of lenses and cameras, the
// manufacturers of film stocks): the distinct texts, canonically equivalent
// texts counting as one, sorted by plain code-point comparison (no locale,
// no case folding: "Zeiss" before "rokinon", the empty text first).
namespace UniqueSortedValues {

// Whether two texts are the same value: equal once both are composed (NFC).
bool sameValue(const QString& left, const QString& right);
// Code point by code point, also beyond the Basic Multilingual Plane.
bool codePointLess(const QString& left, const QString& right);
QStringList sorted(const QStringList& texts);

} // namespace UniqueSortedValues

template <typename Record> QStringList uniqueSortedValues(QString Record::*field, const QList<Record>& records)
{
    QStringList unique;
    for (const Record& record : records) {
        const QString& text = record.*field;
        const bool known = std::any_of(unique.cbegin(), unique.cend(),
            [&](const QString& seen) { return UniqueSortedValues::sameValue(seen, text); });
        if (!known)
            unique << text;
    }
    return UniqueSortedValues::sorted(unique);
}

// The records of one group, in their given order.
template <typename Record>
QList<Record> recordsWithValue(QString Record::*field, const QString& value, const QList<Record>& records)
{
    QList<Record> group;
    for (const Record& record : records) {
        if (UniqueSortedValues::sameValue(record.*field, value))
            group << record;
    }
    return group;
}
