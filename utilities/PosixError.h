#pragma once

#include <QString>

#include "RollkeepError.h"

// A failed system call: `code()` is the errno value, the description the
// system's message for it.
class PosixError : public RollkeepError {
public:
    explicit PosixError(int code);
    QString description() const override;
    int code() const { return m_code; }
    ROLLKEEP_ERROR_CLONEABLE(PosixError)

private:
    int m_code;
};
