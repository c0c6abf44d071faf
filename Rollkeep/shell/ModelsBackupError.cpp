/*
 * Words a failed backup read for the user from its path and reason.
 */
#include "ModelsBackupError.h"

#include <QFileInfo>

ModelsBackupError::ModelsBackupError(QString source, QString reason)
    : m_source(std::move(source))
    , m_reason(std::move(reason))
{
}

QString ModelsBackupError::description() const
{
    // Both arguments go in one call, so a "%2" inside the file name stays as it is.
    return QStringLiteral("\u201C%1\u201D could not be read as a models backup: %2")
        .arg(QFileInfo(m_source).fileName(), m_reason);
}

std::optional<QString> ModelsBackupError::recoverySuggestion() const
{
    return QStringLiteral("Choose a backup exported by Rollkeep, as a property list or as JSON.");
}
