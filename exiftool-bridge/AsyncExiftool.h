#pragma once

#include "ExiftoolCommand.h"
#include "ExiftoolProgress.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class ExiftoolSession;
class QThread;

// How long a command may have no line from exiftool before the bridge says
// so, and before it ends the process. One file's write gives none: a large
// TIFF on a slow network disk takes tens of seconds.
struct ExiftoolAnswerBounds {
    std::chrono::milliseconds notice = std::chrono::seconds(10);
    std::chrono::milliseconds end = std::chrono::seconds(90);
};

// One long-lived `exiftool -stay_open` process fed over standard input.
//
// Every call may come from any thread and returns at once; the work runs on
// the bridge's own thread, one command at a time in the order sent (two
// callers never interleave on the process). The process starts with the
// first command and serves every later one; after it ended (stopped,
// terminated, died) the next command starts a new one.
//
// Failures reach the returned future as exceptions:
// - ExiftoolArgumentError: an argument exiftool would misread (nothing sent);
// - ExiftoolError: the program is missing or cannot be started
//   (exiftoolNotFound, launchFailed) or the bridge is being destroyed
//   (notRunning);
// - ExifToolError: the command failed: a non-zero status, an error or
//   warning line, a summary that does not account for every file the
//   command had to write, or the process ended before the command's ready
//   marker.
class AsyncExiftool : public QObject {
    Q_OBJECT

public:
    // `exiftoolLocation`: the program to run; absent: the application's
    // resources folder, then PATH (ExiftoolLocator). `configLocation`: the
    // configuration file given with "-config"; absent: the one the
    // application ships (ExiftoolConfigFile), which defines the tags
    // exiftool 12 lacks.
    explicit AsyncExiftool(const std::optional<QString>& exiftoolLocation = std::nullopt,
                           const std::optional<QString>& configLocation = std::nullopt,
                           QObject* parent = nullptr);
    // Ends a running process (the stop command is not sent) and fails the
    // commands still queued with ExiftoolError::notRunning.
    ~AsyncExiftool() override;

    // Empty when no program was found (commands then fail, naming where the
    // search looked).
    QString exiftoolLocation() const { return m_exiftoolLocation; }
    std::optional<QString> configLocation() const { return m_configLocation; }

    // Starts the process unless it runs. Every command does this first.
    QFuture<void> startExiftool();
    // Sends "-stay_open False"; the process then exits. Starts it first if
    // it never ran.
    QFuture<void> stopExiftool();
    // Ends the process at once; a command in flight fails.
    void terminate();
    // Ends the process (with SIGINT, as terminate()) once it has had no
    // command for `idleTime`, so an unused bridge holds no process; the
    // next command starts a new one. Without this call the process stays.
    void endWhenIdle(std::chrono::milliseconds idleTime);
    // A command that has had no line from exiftool for `bounds.notice` makes
    // answeringChanged(false) (and a line afterwards answeringChanged(true));
    // one that has had none for `bounds.end` fails with ExiftoolError::notAnswering
    // and the process is ended (SIGINT, then SIGKILL), so that the next
    // command starts a new one. Without this call a command waits for ever.
    void setAnswerBounds(ExiftoolAnswerBounds bounds);

    // Runs one command. Kept reply lines come back trimmed, each followed by
    // a line feed when `includeLines` is true, run together when false.
    // With a `progress`, every progress line sets its completed count and
    // current file (the caller sets the total). The caller keeps its own
    // reference to `progress`: the object is a QObject of the caller's
    // thread and should not end on the bridge's.
    QFuture<QByteArray> sendCommand(const ExiftoolCommand& command, bool includeLines = false,
                                    std::shared_ptr<ExiftoolProgress> progress = nullptr);
    QFuture<QByteArray> sendCommand(const QStringList& arguments, bool includeLines = false,
                                    std::shared_ptr<ExiftoolProgress> progress = nullptr);
    // The same, the reply decoded as UTF-8 (invalid sequences replaced).
    QFuture<QString> sendCommandText(const QStringList& arguments, bool includeLines = false);
    QFuture<QString> sendCommandText(const ExiftoolCommand& command, bool includeLines = false);

    // The number of the last command sent to a process; 0 before the first.
    // Read on the bridge's thread; for tests and logs.
    QFuture<qint64> commandCounter() const;

Q_SIGNALS:
    // Emitted on the bridge's thread (see setAnswerBounds).
    void answeringChanged(bool answering);

private:
    QString m_exiftoolLocation;
    std::optional<QString> m_configLocation;
    QThread* m_thread = nullptr;
    ExiftoolSession* m_session = nullptr;
};
