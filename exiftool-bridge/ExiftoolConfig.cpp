/*
 * Turns the chosen configuration into the arguments that precede a command. A given file is kept
 * as text and passed on as it stands. The shipped one is resolved only when arguments() is called,
 * so every call prepares it anew and may throw.
 */
#include "ExiftoolConfig.h"

#include "ExiftoolConfigFile.h"

using namespace Qt::StringLiterals;

ExiftoolConfig ExiftoolConfig::url(const QString& location)
{
    return ExiftoolConfig(Kind::url, location);
}

ExiftoolConfig ExiftoolConfig::path(const QString& path)
{
    return ExiftoolConfig(Kind::path, path);
}

ExiftoolConfig ExiftoolConfig::none()
{
    return ExiftoolConfig(Kind::none, QString());
}

ExiftoolConfig ExiftoolConfig::standard()
{
    return ExiftoolConfig(Kind::standard, QString());
}

QStringList ExiftoolConfig::arguments() const
{
    switch (m_kind) {
    case Kind::url:
    case Kind::path:
        return {u"-config"_s, m_file};
    case Kind::standard:
        return {u"-config"_s, ExiftoolConfigFile::path()};
    case Kind::none:
        // Without “-config” exiftool looks for its own default configuration file.
        break;
    }
    return {};
}
