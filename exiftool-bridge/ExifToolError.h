#pragma once

#include "FileError.h"
#include "RollkeepError.h"

#include <QByteArray>
#include <QList>

// A command of the stay-open bridge that failed: the status exiftool
// reported, the command's kept reply text and its per-file problem lines.
class ExifToolError : public RollkeepError {
public:
    // `data` is decoded as UTF-8, invalid sequences replaced.
    ExifToolError(qint64 status, const QByteArray& data, QList<FileError> fileErrors = {});

    qint64 status() const { return m_status; }
    const QString& message() const { return m_message; }
    const QList<FileError>& fileErrors() const { return m_fileErrors; }

    // Every problem line found in `message`, in order.
    QList<FileError> parseErrors() const;

    // The same error with every per-file problem examined (FileError::examined).
    ExifToolError examined() const;

    // "Exit Status <status> with error <message>".
    QString description() const override;

    ROLLKEEP_ERROR_CLONEABLE(ExifToolError)

private:
    qint64 m_status;
    QString m_message;
    QList<FileError> m_fileErrors;
};
