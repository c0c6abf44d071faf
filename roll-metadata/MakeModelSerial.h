#pragma once

#include "Metadata.h"
#include "OptionalMetadata.h"

// The make, model and serial number that camera and lens records share,
// compared as a user reads text (canonically equivalent texts are equal).
struct MakeModelSerial {
    const Metadata<QString>& make;
    const Metadata<QString>& model;
    const OptionalMetadata<QString>& serialNumber;

    bool operator==(const MakeModelSerial& other) const;
    // Make less and model less, both.
    bool operator<(const MakeModelSerial& other) const;
    size_t hash(size_t seed) const;
    // "make model".
    QString description() const;
};
