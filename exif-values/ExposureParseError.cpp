/*
 * Turns text into a number above zero or a thrown code, and a code into an English sentence.
 * readPositiveNumber() itself never throws emptyString: an empty text has no digits and ends as
 * couldNotParse, so a caller wanting the distinction must test first.
 */
#include "ExposureParseError.h"

#include "ExifNumberFormat.h"

QString ExposureParseError::description() const
{
    switch (m_code) {
    case Code::couldNotParse:
        return QStringLiteral("The text is not a number.");
    case Code::emptyString:
        return QStringLiteral("The text is empty.");
    case Code::negativeNumber:
        return QStringLiteral("The number is not above zero.");
    }
    return QString();
}

double ExposureParseError::readPositiveNumber(QStringView text)
{
    const std::optional<double> number = ExifNumberFormat::parseCoded(text);
    if (!number)
        throw ExposureParseError(Code::couldNotParse);
    if (!(*number > 0))
        throw ExposureParseError(Code::negativeNumber);
    return *number;
}
