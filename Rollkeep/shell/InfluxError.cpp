/*
 * Carries a failed metrics write and words it by whether an HTTP status is present, not by the
 * message text.
 */
#include "InfluxError.h"

using namespace Qt::StringLiterals;

InfluxError::InfluxError(std::optional<int> status, QString message)
    : m_status(status)
    , m_message(std::move(message))
{ }

QString InfluxError::description() const
{
    if (m_status)
        return u"The metrics server answered %1: %2"_s.arg(*m_status).arg(m_message);
    return u"The metrics server could not be reached: %1"_s.arg(m_message);
}
