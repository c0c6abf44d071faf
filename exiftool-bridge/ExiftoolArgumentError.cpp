/*
 * Words a refused argument as one sentence for the user.
 */
#include "ExiftoolArgumentError.h"

using namespace Qt::StringLiterals;

QString ExiftoolArgumentError::description() const
{
    // Both values go in through one arg() call, so a “%2” inside the argument stays as text.
    return u"“%1” cannot be passed to exiftool: %2."_s.arg(m_argument, m_reason);
}
