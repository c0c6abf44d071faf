/*
 * Turns an errno value into the system's message, decoded from the local 8-bit encoding.
 */
#include "PosixError.h"

#include <cstring>

PosixError::PosixError(int code) : m_code(code) { }

QString PosixError::description() const
{
    return QString::fromLocal8Bit(std::strerror(m_code));
}
