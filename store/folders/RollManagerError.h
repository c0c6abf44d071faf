#pragma once

#include "RollkeepError.h"

#include <QString>
#include <QStringList>

#include <optional>

// A failure of the roll manager's own making; database errors reach the
// caller as the store's errors, unchanged.
class RollManagerError : public RollkeepError {
public:
    enum class Kind {
        unsavedRoll,     // images were to be added to a roll that has no row yet
        itemUnavailable, // an item given to the import does not exist
        partialImport,   // a folder of an import failed after others were stored
    };

    RollManagerError(Kind kind, QString message, std::optional<QString> recoverySuggestion = std::nullopt);

    static RollManagerError unsavedRoll(qsizetype imageCount);
    static RollManagerError itemUnavailable(const QString& path);
    // `stored`: the folders that got their rolls before `failed` failed with
    // `cause`; `skipped`: the folders after it, left alone.
    static RollManagerError partialImport(const QStringList& stored, const QString& failed, const QStringList& skipped,
                                          const RollkeepError& cause);

    Kind kind() const { return m_kind; }
    QString description() const override { return m_message; }
    std::optional<QString> recoverySuggestion() const override { return m_recoverySuggestion; }

    ROLLKEEP_ERROR_CLONEABLE(RollManagerError)

private:
    Kind m_kind;
    QString m_message;
    std::optional<QString> m_recoverySuggestion;
};
