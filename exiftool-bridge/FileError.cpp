#include "FileError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/statvfs.h>
#include <unistd.h>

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

std::optional<QString> FileError::refusedCopy() const
{
    // exiftool writes the new file beside the old one and renames it over;
    // "Error creating file: <copy>" (or "Error creating temporary file:")
    // means that copy could not be made.
    static const QRegularExpression creating(u"^Error creating (temporary )?file\\b(: (.+))?"_s);
    const QRegularExpressionMatch match = creating.match(m_message);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(3);
}

FileError::Cause FileError::causeFromText() const
{
    if (m_status != Status::error)
        return Cause::other;
    static const QRegularExpression unreadable(
        u"^(Not a valid |Corrupted |Format error in file|File format error|Unknown file type|File is empty)"_s);
    if (const std::optional<QString> copy = refusedCopy()) {
        // The kernel refuses a name or a path over its limit before it
        // looks at the folder's permissions, so one that long is the cause.
        const qsizetype copyName = QFile::encodeName(QFileInfo(*copy).fileName()).size();
        if (copyName > nameLimit)
            return Cause::nameTooLong;
        return QFile::encodeName(*copy).size() > pathLimit ? Cause::pathTooLong : Cause::folderNotWritable;
    }
    if (m_message == u"File not found"_s)
        return Cause::fileMissing;
    // The shipped configuration's refusal of a file that is no longer the
    // one the caller looked at.
    if (m_message.startsWith(u"Changed by another program "_s))
        return Cause::changedMeanwhile;
    if (unreadable.match(m_message).hasMatch())
        return Cause::unreadableImage;
    return Cause::other;
}

FileError::Cause FileError::cause() const
{
    return m_knownCause.value_or(causeFromText());
}

std::optional<qsizetype> FileError::longestWritableName() const
{
    const std::optional<QString> copy = refusedCopy();
    if (!copy || causeFromText() != Cause::nameTooLong)
        return std::nullopt;
    const qsizetype tail = QFile::encodeName(QFileInfo(*copy).fileName()).size()
        - QFile::encodeName(QFileInfo(m_file).fileName()).size();
    return std::max<qsizetype>(0, nameLimit - tail);
}

std::optional<qsizetype> FileError::longestWritablePath() const
{
    const std::optional<QString> copy = refusedCopy();
    if (!copy || causeFromText() != Cause::pathTooLong)
        return std::nullopt;
    const qsizetype tail = QFile::encodeName(*copy).size() - QFile::encodeName(m_file).size();
    return std::max<qsizetype>(0, pathLimit - tail);
}

FileError FileError::examined() const
{
    const Cause textual = causeFromText();
    const bool notWritten = m_status == Status::error
        && (textual == Cause::folderNotWritable || m_message.startsWith(u"Error writing"_s));
    if (!notWritten)
        return *this;
    const QFileInfo file(m_file);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    // A read-only folder (or file system) is the cause whatever room is left.
    if (::access(folder.constData(), W_OK) != 0)
        return *this;
    struct statvfs disk {};
    if (::statvfs(folder.constData(), &disk) != 0)
        return *this;
    // exiftool removes the copy it could not finish, so the room left is
    // what it had: too little for a copy of the file, plus what the new
    // metadata and the file system's own blocks take.
    constexpr qint64 slack = 1 << 20;
    const qint64 room = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    const bool noEntryLeft = disk.f_files > 0 && disk.f_favail == 0;
    if (room >= file.size() + slack && !noEntryLeft)
        return *this;
    FileError seen = *this;
    seen.m_knownCause = Cause::diskFull;
    return seen;
}

QString FileError::description() const
{
    const QString name = m_status == Status::error ? u"error"_s : u"warning"_s;
    return name + u": "_s + m_message + u" - "_s + m_file;
}
