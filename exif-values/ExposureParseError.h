#pragma once

#include <QString>
#include <QStringView>

#include "RollkeepError.h"

// Why a typed exposure value (aperture, focal length, shutter speed) could not
// be read from text. The field that parses shows its own hint; the code is
// what it acts on.
class ExposureParseError : public RollkeepError
{
public:
    enum class Code { couldNotParse, emptyString, negativeNumber };

    explicit ExposureParseError(Code code)
        : m_code(code)
    { }

    Code code() const { return m_code; }
    QString description() const override;

    // The whole text as a number in the locale-independent decimal form that
    // must be above 0: couldNotParse when it is no number, negativeNumber when
    // it is 0 or below.
    static double readPositiveNumber(QStringView text);

    ROLLKEEP_ERROR_CLONEABLE(ExposureParseError)

private:
    Code m_code;
};
