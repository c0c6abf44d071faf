#pragma once

#include "RollkeepError.h"

#include <QString>

#include <optional>

// The error the main window's alert describes: a failed metadata write of a
// roll, or a failed import of image files.
class MetadataWriteError : public RollkeepError {
public:
    enum class Kind {
        exiftoolError, // exiftool refused the write; the message is its own
        fileImport,    // the photo importer failed; the message describes why
        unknown,       // the write failed for any other reason
    };

    static MetadataWriteError exiftoolError(std::optional<QString> message);
    static MetadataWriteError fileImport(QString message);
    static MetadataWriteError unknown();

    Kind kind() const { return m_kind; }
    const std::optional<QString>& message() const { return m_message; }

    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const MetadataWriteError& left, const MetadataWriteError& right)
    {
        return left.m_kind == right.m_kind && left.m_message == right.m_message;
    }

    ROLLKEEP_ERROR_CLONEABLE(MetadataWriteError)

private:
    MetadataWriteError(Kind kind, std::optional<QString> message) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    std::optional<QString> m_message;
};
