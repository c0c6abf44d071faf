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
        fileMissing,       // it is not there
        unreadableImage,   // it is not an image of the type its name gives, or is damaged
        other,
    };

    // "Error" or "Warning", exactly; any other text gives none.
    static std::optional<Status> statusFromText(const QString& text);
    static QString text(Status status);

    // ^(Error|Warning): (.+) - (.+)$ in multi-line mode; built once.
    static const QRegularExpression& errorRegex();

    // The first problem line in `line`, split at its last " - ".
    static std::optional<FileError> parse(const QString& line);

    FileError(Status status, QString message, QString file)
        : m_status(status), m_message(std::move(message)), m_file(std::move(file)) {}

    Status status() const { return m_status; }
    const QString& message() const { return m_message; }
    // The plain file-system path the line named.
    const QString& file() const { return m_file; }

    // The cause of an error line; a warning is always `other`.
    Cause cause() const;

    // "error: message - /path" (the status's name in lower case).
    QString description() const;

    friend bool operator==(const FileError&, const FileError&) = default;

private:
    Status m_status;
    QString m_message;
    QString m_file;
};
