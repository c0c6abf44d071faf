/*
 * Builds each kind of failure through its own factory and turns it into text. A factory fills only
 * the fields its kind uses; the others keep their defaults, so kind() must be looked at before the
 * rest. description() joins a fixed summary from localizedDescription() with the details from
 * failureReason().
 */
#include "ExiftoolError.h"

using namespace Qt::StringLiterals;

ExiftoolError ExiftoolError::responseNotZero(int exitCode, QProcess::ExitStatus exitStatus,
                                             std::optional<QString> stdErr)
{
    ExiftoolError error(Kind::responseNotZero);
    // description() does not show this number, only whether the process crashed or exited; callers
    // get it from exitCode().
    error.m_exitCode = exitCode;
    error.m_exitStatus = exitStatus;
    error.m_stdErr = std::move(stdErr);
    return error;
}

ExiftoolError ExiftoolError::exiftoolNotFound(const QString& at)
{
    ExiftoolError error(Kind::exiftoolNotFound);
    error.m_at = at;
    return error;
}

ExiftoolError ExiftoolError::notRunning()
{
    return ExiftoolError(Kind::notRunning);
}

ExiftoolError ExiftoolError::launchFailed(const QString& at, const QString& reason)
{
    ExiftoolError error(Kind::launchFailed);
    error.m_at = at;
    error.m_reason = reason;
    return error;
}

ExiftoolError ExiftoolError::notAnswering(std::chrono::milliseconds silence)
{
    ExiftoolError error(Kind::notAnswering);
    error.m_silence = silence;
    return error;
}

QString ExiftoolError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::responseNotZero:
        return m_exitStatus == QProcess::CrashExit ? u"exiftool exited with uncaught signal"_s
                                                   : u"exiftool exited normally"_s;
    // The two kinds share a summary, and failureReason() tells them apart.
    case Kind::exiftoolNotFound:
    case Kind::launchFailed:
        return u"Exiftool could not be launched"_s;
    case Kind::notRunning:
        return u"Exiftool must be run before sending commands"_s;
    case Kind::notAnswering:
        return u"exiftool stopped answering"_s;
    }
    return {};
}

std::optional<QString> ExiftoolError::failureReason() const
{
    switch (m_kind) {
    case Kind::responseNotZero:
        // Passed on untrimmed, and absent when no error text was given; description() copes with
        // both.
        return m_stdErr;
    case Kind::exiftoolNotFound:
        return u"exiftool not found at "_s + m_at;
    case Kind::launchFailed:
        return m_at + u": "_s + m_reason;
    case Kind::notRunning:
        return u"Exiftool is not currently running"_s;
    case Kind::notAnswering:
        // duration_cast drops the fraction: 2500 ms reads as “2 s”, and anything under a second as
        // “0 s”.
        return u"it gave no answer for %1 s and was ended"_s.arg(
            std::chrono::duration_cast<std::chrono::seconds>(m_silence).count());
    }
    return std::nullopt;
}

QString ExiftoolError::description() const
{
    const std::optional<QString> reason = failureReason();
    // Blank error output counts as no reason, so the text never ends in a bare colon. With “Error:
    // x” and a line break as error output, a normal exit reads “exiftool exited normally: Error:
    // x”.
    if (!reason || reason->trimmed().isEmpty())
        return localizedDescription();
    return localizedDescription() + u": "_s + reason->trimmed();
}
