#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <utility>

// Paths heard of one at a time, each handed on once nothing more has been
// heard of it for a quiet period: a file written in many pieces, each piece
// announced, is handed on once, after its last piece. The paths settled by
// one turn of the timer go together. GUI thread (any one thread).
class SettlingPaths : public QObject {
    Q_OBJECT

public:
    explicit SettlingPaths(std::chrono::milliseconds quiet, QObject* parent = nullptr);

    std::chrono::milliseconds quiet() const { return m_quiet; }
    // Hears of `path` again: its quiet period starts anew.
    void add(const QString& path);
    // Paths heard of and not yet handed on.
    qsizetype waitingCount() const { return m_lastHeard.size(); }

Q_SIGNALS:
    void settled(const QStringList& paths);

private:
    using Clock = std::chrono::steady_clock;

    void handOn();
    void wakeAtFirst();

    const std::chrono::milliseconds m_quiet;
    QHash<QString, Clock::time_point> m_lastHeard;
    // Every mention in the order heard; a path heard of again since stays
    // here under its older time, which no longer matches m_lastHeard and is
    // passed over.
    std::deque<std::pair<Clock::time_point, QString>> m_heard;
    QTimer m_timer;
};
