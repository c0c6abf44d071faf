#pragma once

#include "RollkeepError.h"

// A value that has no form in the exchange file (a number that is not
// finite). Raised before anything is written.
class MetadataEncodingError : public RollkeepError {
public:
    explicit MetadataEncodingError(QString message) : m_message(std::move(message)) {}
    QString description() const override { return m_message; }
    ROLLKEEP_ERROR_CLONEABLE(MetadataEncodingError)

private:
    QString m_message;
};

// A keyed document that does not hold a record: a key that is missing, a
// value of the wrong kind, or a nested record, which cannot be read back.
class MetadataDecodingError : public RollkeepError {
public:
    explicit MetadataDecodingError(QString message) : m_message(std::move(message)) {}
    QString description() const override { return m_message; }
    ROLLKEEP_ERROR_CLONEABLE(MetadataDecodingError)

private:
    QString m_message;
};
