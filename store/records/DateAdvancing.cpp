#include "DateAdvancing.h"

namespace DateAdvancing {

bool fileNameLess(const QString& left, const QString& right)
{
    // UTF-8 byte order is code-point order; QString's own comparison orders
    // UTF-16 code units, which differs for characters beyond U+FFFF.
    return left.toUtf8() < right.toUtf8();
}

} // namespace DateAdvancing
