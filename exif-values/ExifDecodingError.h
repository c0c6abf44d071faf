#pragma once

#include <QString>

#include "RollkeepError.h"

// Raised when a coded value (a JSON or property-list value, or a bare code read
// from the catalogue) cannot form one of the EXIF value types. Nothing is ever
// substituted for such a value: the caller decides what to do.
class ExifDecodingError : public RollkeepError
{
public:
    enum class Kind {
        // The value has the wrong type: not a number, not a text, or a number
        // outside the range of the coded type.
        typeMismatch,
        // The value has the right type but names no valid value.
        dataCorrupted,
        // A key that a keyed document must hold is missing.
        keyNotFound,
    };

    ExifDecodingError(Kind kind, QString detail);

    Kind kind() const { return m_kind; }
    QString description() const override;

    ROLLKEEP_ERROR_CLONEABLE(ExifDecodingError)

private:
    Kind m_kind;
    QString m_detail;
};
