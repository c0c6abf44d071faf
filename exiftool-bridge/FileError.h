#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

// One per-file problem line of exiftool: "Error: message - /path/file".
class FileError {
public:
    enum class Status { error, warning };

    // What an error line says went wrong, for the causes a user can act on.
    enum class Cause {
        folderNotWritable, // no file could be made beside it: its folder is read-only
        nameTooLong,       // the name of the copy exiftool writes it through is over the file-name limit
        pathTooLong,       // the path of that copy is over the path limit
        diskFull,          // the disk holding it has no room left for that copy
        fileMissing,       // it is not there
        unreadableImage,   // it is not an image of the type its name gives, or is damaged
        beingWritten,      // another program is writing it, or changed it a moment ago: left alone
        changedMeanwhile,  // another program changed it after it was looked at, before exiftool's copy
                           // replaced it: left alone
        incomplete,        // its end is missing (damaged, or still arriving): left alone
        protectedScan,     // the user made it read-only (or immutable): left alone
        notStarted,        // exiftool never began with it: it ended first, or passed it over without a word
        stopped,           // the write was stopped (by the user, or as Rollkeep quit) before it was written
        notAnswering,      // exiftool stopped answering before it wrote it, and was ended
        other,
    };

    // The longest file name a file system takes, in bytes (Linux's NAME_MAX).
    static constexpr qsizetype nameLimit = 255;
    // The longest path the kernel takes, in bytes (Linux's PATH_MAX less
    // the terminating zero).
    static constexpr qsizetype pathLimit = 4095;

    // "Error" or "Warning", exactly; any other text gives none.
    static std::optional<Status> statusFromText(const QString& text);
    static QString text(Status status);

    // ^(Error|Warning): (.+) - (.+)$ in multi-line mode; built once.
    static const QRegularExpression& errorRegex();

    // The first problem line in `line`, split at its last " - ".
    static std::optional<FileError> parse(const QString& line);

    FileError(Status status, QString message, QString file)
        : m_status(status), m_message(std::move(message)), m_file(std::move(file)) {}
    // A problem found without exiftool, whose cause is known.
    FileError(Status status, QString message, QString file, Cause cause)
        : m_status(status), m_message(std::move(message)), m_file(std::move(file)), m_knownCause(cause) {}

    Status status() const { return m_status; }
    const QString& message() const { return m_message; }
    // The plain file-system path the line named.
    const QString& file() const { return m_file; }

    // The cause of an error line; a warning is always `other`. From the
    // line's text, for a line that went through examined() from what the
    // disk showed right after the failure, and for a problem made with a
    // cause, that cause.
    Cause cause() const;

    // For `nameTooLong`: the longest name, in bytes, that the file may have
    // for exiftool to write it (its copy's name is longer by a fixed tail).
    std::optional<qsizetype> longestWritableName() const;
    // For `pathTooLong`: the longest path, in bytes, that the file may have
    // for exiftool to write it.
    std::optional<qsizetype> longestWritablePath() const;

    // This line with what the disk holding the file shows now taken in: a
    // file that could not be written or made on a disk without room for a
    // copy of the file (or without a free file entry) is `diskFull`, unless
    // the folder is read-only. Call right after the command failed.
    FileError examined() const;

    // "error: message - /path" (the status's name in lower case).
    QString description() const;

    friend bool operator==(const FileError&, const FileError&) = default;

private:
    // The file exiftool says it could not make: the copy it writes through.
    std::optional<QString> refusedCopy() const;
    Cause causeFromText() const;

    Status m_status;
    QString m_message;
    QString m_file;
    std::optional<Cause> m_knownCause;
};
