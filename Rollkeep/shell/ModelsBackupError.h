#pragma once

#include "RollkeepError.h"

// A models backup that cannot be read: the file is missing or unreadable,
// too large, or not a backup in the encoding chosen for it.
class ModelsBackupError : public RollkeepError {
public:
    ModelsBackupError(QString source, QString reason);
    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;
    const QString& reason() const { return m_reason; }
    ROLLKEEP_ERROR_CLONEABLE(ModelsBackupError)

private:
    QString m_source;
    QString m_reason;
};
