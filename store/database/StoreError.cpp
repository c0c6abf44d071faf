/*
 * Builds store errors; a decoding error carries only its message, with SQLite code 0 and no
 * recovery suggestion.
 */
#include "StoreError.h"

StoreError::StoreError(Kind kind, QString message, int sqliteCode, std::optional<QString> recoverySuggestion)
    : m_kind(kind), m_message(std::move(message)), m_sqliteCode(sqliteCode),
      m_recoverySuggestion(std::move(recoverySuggestion))
{
}

StoreError StoreError::decoding(const QString& what)
{
    return StoreError(Kind::decoding, what);
}
