#pragma once

#include "ExiftoolCommand.h"
#include "ExiftoolProgress.h"
#include "ExiftoolReplyReader.h"

#include <QByteArray>
#include <QObject>
#include <QPromise>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QProcess;
class QTimer;

// The working half of AsyncExiftool: lives on the bridge's thread, owns the
// stay-open process and runs the queued commands one at a time. Every
// member is called on that thread only.
class ExiftoolSession : public QObject {
    Q_OBJECT

public:
    enum class Kind { command, start, stop };

    struct Pending {
        Kind kind = Kind::command;
        ExiftoolCommand command;
        bool includeLines = false;
        std::shared_ptr<ExiftoolProgress> progress;
        std::shared_ptr<QPromise<QByteArray>> promise;
    };

    // `exiftoolLocation` empty: no program was found; `searched` says where
    // the search looked. `configLocation` absent: the shipped configuration.
    ExiftoolSession(QString exiftoolLocation, QString searched,
                    std::optional<QString> configLocation);
    ~ExiftoolSession() override;

    void enqueue(Pending pending);
    // A process that has had no command for `idleTime` is ended with SIGINT;
    // the next command starts a new one. Never by default.
    void setIdleTime(std::chrono::milliseconds idleTime);
    // See AsyncExiftool::setAnswerBounds.
    void setAnswerBounds(std::chrono::milliseconds notice, std::chrono::milliseconds end);
    void terminate();
    // Ends the process and fails every command not yet answered.
    void shutdown();
    qint64 commandCounter() const { return m_commandCounter; }

Q_SIGNALS:
    void answeringChanged(bool answering);

private:
    struct Running {
        Pending pending;
        ExiftoolReplyReader reader;
    };

    void runNext();
    void startProcess();
    void send(Pending pending);
    void readLines();
    void handleLine(QByteArray line);
    void processFinished();
    void complete(bool endedEarly);
    void endIdleProcess();
    // The command in flight had an answer now, or was sent: its silence
    // counts from here.
    void heard();
    void noticeSilence();
    void endSilentProcess();
    void setAnswering(bool answering);

    QString m_exiftoolLocation;
    QString m_searched;
    std::optional<QString> m_configLocation;
    QProcess* m_process = nullptr;
    std::deque<Pending> m_queue;
    std::optional<Running> m_running;
    QTimer* m_idleTimer;
    QTimer* m_noticeTimer;
    QTimer* m_endTimer;
    bool m_answering = true;
    qint64 m_commandCounter = 0;
    bool m_draining = false;
};
