#pragma once

#include <QString>
#include <QStringList>

// Which configuration file the one-shot runner hands to exiftool.
class ExiftoolConfig {
public:
    enum class Kind { url, path, none, standard };

    // A configuration file given as an absolute file location.
    static ExiftoolConfig url(const QString& location);
    // A configuration file given as a path as the user typed it.
    static ExiftoolConfig path(const QString& path);
    static ExiftoolConfig none();
    // The configuration file the application ships (it defines the tags
    // exiftool lacks, such as EXIF:MetadataEditingSoftware).
    static ExiftoolConfig standard();

    Kind kind() const { return m_kind; }
    // The file of `url` and `path`; empty otherwise.
    QString file() const { return m_file; }

    // What goes in front of a command's own arguments: "-config" and the
    // file, or nothing. `standard` prepares the shipped file and throws
    // ExiftoolError when it cannot be written.
    QStringList arguments() const;

    friend bool operator==(const ExiftoolConfig&, const ExiftoolConfig&) = default;

private:
    ExiftoolConfig(Kind kind, QString file) : m_kind(kind), m_file(std::move(file)) {}

    Kind m_kind = Kind::none;
    QString m_file;
};
