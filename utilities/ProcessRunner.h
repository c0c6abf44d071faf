#pragma once

#include <QByteArray>
#include <QString>

#include <charconv>
#include <optional>
#include <type_traits>

#include "RollkeepError.h"

class QProcess;

// What a child that exited with status 0 wrote to its standard output.
struct ProcessOutput {
    qint32 terminationStatus = 0;
    QByteArray response;

    // The response as text, ill-formed UTF-8 replaced by U+FFFD.
    QString responseString() const { return QString::fromUtf8(response); }

    // The whole response converted to an integer, a floating-point number or
    // a text; nothing when it does not convert (it is not trimmed first).
    template <typename T>
    std::optional<T> value() const
    {
        if constexpr (std::is_same_v<T, QString>) {
            return responseString();
        } else {
            static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number or a text");
            const char* begin = response.constData();
            const char* end = begin + response.size();
            if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
                ++begin;
            T number{};
            const auto [stop, error] = std::from_chars(begin, end, number);
            if (error != std::errc() || stop != end)
                return std::nullopt;
            return number;
        }
    }
};

// Thrown when a child exits with a status other than 0 or dies from a signal.
// Both streams are kept whole.
class ProcessError : public RollkeepError {
public:
    enum class TerminationReason { exit, uncaughtSignal };

    ProcessError(QString program, qint32 terminationStatus, TerminationReason reason, QByteArray stdOut,
                 QByteArray stdErr);

    // "exited with status 3", or "exited with uncaught signal: 9".
    QString description() const override;
    // The standard-error text, when it is UTF-8.
    std::optional<QString> failureReason() const { return m_stdErrString; }

    const QString& program() const { return m_program; }
    qint32 terminationStatus() const { return m_terminationStatus; }
    TerminationReason terminationReason() const { return m_reason; }
    const QByteArray& stdOut() const { return m_stdOut; }
    const QByteArray& stdErr() const { return m_stdErr; }
    // The streams as text; nothing when they are not valid UTF-8.
    const std::optional<QString>& stdOutString() const { return m_stdOutString; }
    const std::optional<QString>& stdErrString() const { return m_stdErrString; }

    ROLLKEEP_ERROR_CLONEABLE(ProcessError)

private:
    QString m_program;
    qint32 m_terminationStatus;
    TerminationReason m_reason;
    QByteArray m_stdOut;
    QByteArray m_stdErr;
    std::optional<QString> m_stdOutString;
    std::optional<QString> m_stdErrString;
};

// Thrown when a child cannot be started at all (missing or not executable).
class ProcessStartError : public RollkeepError {
public:
    ProcessStartError(QString program, QString reason);
    QString description() const override;
    const QString& program() const { return m_program; }
    ROLLKEEP_ERROR_CLONEABLE(ProcessStartError)

private:
    QString m_program;
    QString m_reason;
};

// Runs a configured child (program, arguments, environment, standard input)
// to completion and collects both of its output streams. Blocking: call it on
// a worker thread, never on the GUI thread. Both streams are drained while the
// child runs, so a child that writes more than a pipe holds still finishes.
namespace ProcessRunner {

// Sets the working directory first (an absent one means this program's own).
// With `verbose`, writes the working directory and the program path to
// standard output; the arguments are counted, never shown, since they may
// hold secrets. Throws ProcessStartError or ProcessError.
ProcessOutput run(QProcess& process, const std::optional<QString>& workingDirectory, bool verbose);

// The same, leaving the working directory as configured.
ProcessOutput run(QProcess& process, bool verbose);

} // namespace ProcessRunner
