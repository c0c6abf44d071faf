/*
 * Debounces paths with one single-shot timer over a queue in time order: add() stamps and queues a
 * mention, handOn() takes out those that have gone quiet, and wakeAtFirst() sets the timer for the
 * oldest mention still valid.
 */
#include "SettlingPaths.h"

SettlingPaths::SettlingPaths(std::chrono::milliseconds quiet, QObject* parent) : QObject(parent), m_quiet(quiet)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SettlingPaths::handOn);
}

void SettlingPaths::add(const QString& path)
{
    const Clock::time_point now = Clock::now();
    m_lastHeard.insert(path, now);
    m_heard.emplace_back(now, path);
    if (!m_timer.isActive())
        wakeAtFirst();
}

void SettlingPaths::handOn()
{
    const Clock::time_point now = Clock::now();
    QStringList quietNow;
    while (!m_heard.empty() && m_heard.front().first + m_quiet <= now) {
        const auto [heard, path] = std::move(m_heard.front());
        m_heard.pop_front();
        const auto last = m_lastHeard.constFind(path);
        // With a quiet period of 100 ms, a path heard at 0 and 60 is passed over at 100 and handed
        // on at 160.
        if (last != m_lastHeard.constEnd() && last.value() == heard) {
            m_lastHeard.erase(last);
            quietNow.append(path);
        }
    }
    // Rearmed before the signal, so a slot that calls add() finds the timer already set.
    wakeAtFirst();
    if (!quietNow.isEmpty())
        Q_EMIT settled(quietNow);
}

void SettlingPaths::wakeAtFirst()
{
    // Mentions superseded by a later one wake nobody.
    while (!m_heard.empty() && m_lastHeard.value(m_heard.front().second) != m_heard.front().first)
        m_heard.pop_front();
    if (m_heard.empty())
        return;
    const auto due = m_heard.front().first + m_quiet - Clock::now();
    m_timer.start(std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due)));
}
