/*
 * Compares, hashes and prints the make, model and serial number of a record through references to
 * its own fields. Equality and hash both go through CanonicalText, so texts that count as equal
 * also hash alike.
 */
#include "MakeModelSerial.h"

#include "CanonicalText.h"

bool MakeModelSerial::operator==(const MakeModelSerial& other) const
{
    // An absent serial equals only another absent one, not an empty text. Once presence matches,
    // testing `a` alone covers both dereferences.
    const auto& a = serialNumber.wrappedValue();
    const auto& b = other.serialNumber.wrappedValue();
    return CanonicalText::equal(make.wrappedValue(), other.make.wrappedValue())
        && CanonicalText::equal(model.wrappedValue(), other.model.wrappedValue()) && a.has_value() == b.has_value()
        && (!a || CanonicalText::equal(*a, *b));
}

bool MakeModelSerial::operator<(const MakeModelSerial& other) const
{
    return CanonicalText::less(make.wrappedValue(), other.make.wrappedValue())
        && CanonicalText::less(model.wrappedValue(), other.model.wrappedValue());
}

size_t MakeModelSerial::hash(size_t seed) const
{
    seed = CanonicalText::hash(make.wrappedValue(), seed);
    seed = CanonicalText::hash(model.wrappedValue(), seed);
    const auto& serial = serialNumber.wrappedValue();
    // Presence goes into the seed first, to set a missing serial apart from an empty one.
    return serial ? CanonicalText::hash(*serial, qHash(1, seed)) : qHash(0, seed);
}

QString MakeModelSerial::description() const
{
    return make.wrappedValue() + u' ' + model.wrappedValue();
}
