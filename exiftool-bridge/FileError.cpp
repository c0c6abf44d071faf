#include "FileError.h"

using namespace Qt::StringLiterals;

std::optional<FileError::Status> FileError::statusFromText(const QString& text)
{
    if (text == u"Error"_s)
        return Status::error;
    if (text == u"Warning"_s)
        return Status::warning;
    return std::nullopt;
}

QString FileError::text(Status status)
{
    return status == Status::error ? u"Error"_s : u"Warning"_s;
}

const QRegularExpression& FileError::errorRegex()
{
    static const QRegularExpression regex(u"^(Error|Warning): (.+) - (.+)$"_s,
                                          QRegularExpression::MultilineOption);
    return regex;
}

std::optional<FileError> FileError::parse(const QString& line)
{
    const QRegularExpressionMatch match = errorRegex().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<Status> status = statusFromText(match.captured(1));
    if (!status)
        return std::nullopt;
    return FileError(*status, match.captured(2), match.captured(3));
}

FileError::Cause FileError::cause() const
{
    if (m_status != Status::error)
        return Cause::other;
    // exiftool writes the new file beside the old one and renames it over;
    // "Error creating file" (or "Error creating temporary file") means the
    // folder refused that new file.
    static const QRegularExpression notWritable(u"^Error creating (temporary )?file\\b"_s);
    static const QRegularExpression unreadable(
        u"^(Not a valid |Corrupted |Format error in file|File format error|Unknown file type|File is empty)"_s);
    if (notWritable.match(m_message).hasMatch())
        return Cause::folderNotWritable;
    if (m_message == u"File not found"_s)
        return Cause::fileMissing;
    if (unreadable.match(m_message).hasMatch())
        return Cause::unreadableImage;
    return Cause::other;
}

QString FileError::description() const
{
    const QString name = m_status == Status::error ? u"error"_s : u"warning"_s;
    return name + u": "_s + m_message + u" - "_s + m_file;
}
