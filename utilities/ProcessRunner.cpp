/*
 * Runs a configured child to its end and turns the result into output or an exception. Both
 * overloads of run end in runConfigured, which starts the child, waits without a time limit and
 * collects its two streams. A child that does not start gives a ProcessStartError; a crash or a
 * nonzero status gives a ProcessError holding both streams.
 */
#include "ProcessRunner.h"

#include <QProcess>

#include "TerminalUtilities.h"
#include "TextUtilities.h"

// The texts are decoded from the members because the parameters have been moved from by then. This
// relies on the class declaring the byte arrays before the strings.
ProcessError::ProcessError(QString program, qint32 terminationStatus, TerminationReason reason, QByteArray stdOut,
                           QByteArray stdErr)
    : m_program(std::move(program)),
      m_terminationStatus(terminationStatus),
      m_reason(reason),
      m_stdOut(std::move(stdOut)),
      m_stdErr(std::move(stdErr)),
      m_stdOutString(TextUtilities::decodeStrictUtf8(m_stdOut)),
      m_stdErrString(TextUtilities::decodeStrictUtf8(m_stdErr))
{
}

QString ProcessError::description() const
{
    if (m_reason == TerminationReason::uncaughtSignal)
        return QStringLiteral("exited with uncaught signal: %1").arg(m_terminationStatus);
    return QStringLiteral("exited with status %1").arg(m_terminationStatus);
}

ProcessStartError::ProcessStartError(QString program, QString reason)
    : m_program(std::move(program)), m_reason(std::move(reason))
{
}

QString ProcessStartError::description() const
{
    return QStringLiteral("\u201C%1\u201D could not be started: %2").arg(m_program, m_reason);
}

namespace {

ProcessOutput runConfigured(QProcess& process, bool verbose)
{
    // Set here whatever the caller chose, since merged or forwarded channels would not give the
    // two streams separately.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (verbose) {
        const QString directory = process.workingDirectory();
        TerminalUtilities::printLine(directory.isEmpty() ? QStringLiteral("Working path not set") : directory);
        TerminalUtilities::printLine(QStringLiteral("%1 (%2 arguments)").arg(process.program()).arg(process.arguments().size()));
    }

    process.start();
    if (!process.waitForStarted(-1))
        throw ProcessStartError(process.program(), process.errorString());
    // Waiting reads both channels into the process's buffers as data arrives,
    // so the child never blocks on a full pipe.
    process.waitForFinished(-1);

    const QByteArray stdOut = process.readAllStandardOutput();
    const QByteArray stdErr = process.readAllStandardError();
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    const qint32 status = process.exitCode();
    // A crash is tested on its own, so it throws whatever exit code comes with it.
    if (crashed || status != 0) {
        throw ProcessError(process.program(), status,
                           crashed ? ProcessError::TerminationReason::uncaughtSignal
                                   : ProcessError::TerminationReason::exit,
                           stdOut, stdErr);
    }
    return ProcessOutput{status, stdOut};
}

} // namespace

namespace ProcessRunner {

ProcessOutput run(QProcess& process, const std::optional<QString>& workingDirectory, bool verbose)
{
    // An absent directory becomes an empty string, which also clears one set on the process
    // earlier.
    process.setWorkingDirectory(workingDirectory.value_or(QString()));
    return runConfigured(process, verbose);
}

ProcessOutput run(QProcess& process, bool verbose)
{
    return runConfigured(process, verbose);
}

} // namespace ProcessRunner
