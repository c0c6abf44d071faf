#include "StoreError.h"

StoreError::StoreError(Kind kind, QString message, int sqliteCode)
    : m_kind(kind), m_message(std::move(message)), m_sqliteCode(sqliteCode)
{
}

StoreError StoreError::decoding(const QString& what)
{
    return StoreError(Kind::decoding, what);
}
