/*
 * Holds a failed command's status, reply text and per-file problems together. The text is decoded
 * once, on construction, and parseErrors() reads problems back out of it without touching the list
 * given by the caller. Nothing changes an object in place, so examined() builds a new one.
 */
#include "ExifToolError.h"

using namespace Qt::StringLiterals;

ExifToolError::ExifToolError(qint64 status, const QByteArray& data, QList<FileError> fileErrors)
    : m_status(status), m_message(QString::fromUtf8(data)), m_fileErrors(std::move(fileErrors))
{
}

QList<FileError> ExifToolError::parseErrors() const
{
    QList<FileError> errors;
    const QStringList pieces = m_message.split(u'\n');
    // A line that FileError::parse does not recognise is skipped, so plain text gives an empty
    // list.
    for (const QString& piece : pieces) {
        if (std::optional<FileError> error = FileError::parse(piece))
            errors.append(*error);
    }
    return errors;
}

ExifToolError ExifToolError::examined() const
{
    QList<FileError> seen;
    seen.reserve(m_fileErrors.size());
    for (const FileError& error : m_fileErrors)
        seen.append(error.examined());
    return ExifToolError(m_status, m_message.toUtf8(), std::move(seen));
}

QString ExifToolError::description() const
{
    return u"Exit Status "_s + QString::number(m_status) + u" with error "_s + m_message;
}
