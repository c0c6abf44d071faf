/*
 * Joins a fixed opening sentence with the thrower's detail; the kind stays separate for callers to
 * test.
 */
#include "ExifDecodingError.h"

ExifDecodingError::ExifDecodingError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{ }

QString ExifDecodingError::description() const
{
    return QStringLiteral("The data couldn't be read because it isn't in the correct format. %1")
        .arg(m_detail);
}
