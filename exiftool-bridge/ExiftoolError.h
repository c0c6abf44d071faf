#pragma once

#include "RollkeepError.h"

#include <QProcess>
#include <QString>

#include <chrono>
#include <optional>

// A failure of the one-shot runner, or a bridge that could not start its tool.
class ExiftoolError : public RollkeepError {
public:
    enum class Kind {
        // The tool exited with a status other than 0.
        responseNotZero,
        // No executable file at `at` (for a search: every place looked at).
        exiftoolNotFound,
        // The bridge was shut down before it could run the command.
        notRunning,
        // The executable exists but the system could not start it.
        launchFailed,
        // The process gave no answer to a command for `silence` and was
        // ended (a hung process, or a disk that stopped answering).
        notAnswering,
    };

    static ExiftoolError responseNotZero(int exitCode, QProcess::ExitStatus exitStatus,
                                         std::optional<QString> stdErr);
    static ExiftoolError exiftoolNotFound(const QString& at);
    static ExiftoolError notRunning();
    static ExiftoolError launchFailed(const QString& at, const QString& reason);
    static ExiftoolError notAnswering(std::chrono::milliseconds silence);

    Kind kind() const { return m_kind; }
    int exitCode() const { return m_exitCode; }
    QProcess::ExitStatus exitStatus() const { return m_exitStatus; }
    const std::optional<QString>& stdErr() const { return m_stdErr; }
    const QString& at() const { return m_at; }
    std::chrono::milliseconds silence() const { return m_silence; }

    QString localizedDescription() const;
    std::optional<QString> failureReason() const;

    // The localized description followed by the failure reason.
    QString description() const override;

    ROLLKEEP_ERROR_CLONEABLE(ExiftoolError)

private:
    explicit ExiftoolError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_exitCode = 0;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
    std::optional<QString> m_stdErr;
    QString m_at;
    QString m_reason;
    std::chrono::milliseconds m_silence{0};
};
