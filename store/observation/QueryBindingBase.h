#pragma once

#include "DatabaseChange.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class DatabaseQueue;

// The scheduling half of QueryBinding, the same for every query type.
//
// One fetch is in flight at a time. A change notice that names a table the
// last fetch read starts a fetch, or, while one is in flight, marks the
// result stale so that one more fetch follows it: a burst of commits costs
// at most two fetches, and the last result always reflects the last commit.
// While a fetch is in flight the tables it reads are not known yet, so every
// notice that arrives meanwhile is kept and checked against them when it
// lands. A fetch that follows a value in hand is told the changes since, so
// that a query able to read only what they altered can do so.
//
// Lives on the GUI thread, where its signals are emitted.
class QueryBindingBase : public QObject
{
    Q_OBJECT

public:
    ~QueryBindingBase() override;

    DatabaseQueue& queue() const { return m_queue; }
    // Fetches started since the binding was made (for tests and benchmarks).
    int fetchCount() const { return m_fetchCount; }

Q_SIGNALS:
    // A fetch delivered its result; value() holds it.
    void resultDelivered();
    // A fetch failed; the value stays as it was and observation goes on, so
    // the next relevant commit tries again.
    void fetchFailed(const QString& description);

protected:
    explicit QueryBindingBase(DatabaseQueue& queue, QObject* parent);

    // Drops the running observation (a result in flight is ignored) and
    // fetches afresh.
    void restart();

    // Starts one fetch of the current query; its outcome must come back
    // through fetchSucceeded or fetchFailedWith with the same generation.
    // `since`: what changed after the value in hand; absent when there is
    // no such value (first fetch, new query, failed fetch).
    virtual void startFetch(quint64 generation, const std::optional<DatabaseChange>& since) = 0;
    // Both return false for a result of an observation that was dropped,
    // which the caller then discards.
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    // `partial`: only part of the value was read again, so the tables read
    // add to those read before.
    void fetchSucceeded(quint64 generation, const QSet<QString>& tablesRead, bool partial = false);
    void fetchFailedWith(quint64 generation, const QString& description);

private:
    void databaseChanged(const DatabaseChange& change);
    void fetch(const std::optional<DatabaseChange>& since);
    void fetchEnded();

    DatabaseQueue& m_queue;
    quint64 m_generation = 0;
    bool m_inFlight = false;
    // The tables the last completed fetch read; unknown after a failure,
    // when any change is worth a retry.
    std::optional<QSet<QString>> m_tablesRead;
    // What changed while the fetch in flight ran.
    DatabaseChange m_changedMeanwhile;
    int m_fetchCount = 0;
};
