#pragma once

#include "RollkeepError.h"

#include <QString>

#include <optional>

// A failure of the catalogue store: a database error, a record that is not
// there, a row or document that cannot be read, or a misuse of the queue.
class StoreError : public RollkeepError {
public:
    enum class Kind {
        database,          // SQLite reported an error (sqliteCode() holds its code)
        recordNotFound,    // an update by id found no row
        decoding,          // a row or keyed document lacks a value or holds the wrong type
        reentrantAccess,   // a database access started inside another on the same thread
        foreignKeyViolation, // a migration left references that point nowhere
        folderListing,     // a roll's folder could not be listed
        newerCatalogue,    // a newer version of the program made the catalogue
    };

    StoreError(Kind kind, QString message, int sqliteCode = 0,
               std::optional<QString> recoverySuggestion = std::nullopt);

    Kind kind() const { return m_kind; }
    int sqliteCode() const { return m_sqliteCode; }
    QString description() const override { return m_message; }
    std::optional<QString> recoverySuggestion() const override { return m_recoverySuggestion; }

    static StoreError decoding(const QString& what);

    ROLLKEEP_ERROR_CLONEABLE(StoreError)

private:
    Kind m_kind;
    QString m_message;
    int m_sqliteCode;
    std::optional<QString> m_recoverySuggestion;
};
