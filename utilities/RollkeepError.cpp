/*
 * Supplies the standard what() text from description().
 */
#include "RollkeepError.h"

const char* RollkeepError::what() const noexcept
{
    // Kept in a member so that the returned pointer outlives the call.
    m_what = description().toUtf8();
    return m_what.constData();
}
