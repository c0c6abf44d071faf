#pragma once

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
// lands.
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
    virtual void startFetch(quint64 generation) = 0;
    // Both return false for a result of an observation that was dropped,
    // which the caller then discards.
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void fetchSucceeded(quint64 generation, const QSet<QString>& tablesRead);
    void fetchFailedWith(quint64 generation, const QString& description);

private:
    void databaseChanged(const QSet<QString>& tables);
    void fetch();
    void fetchEnded(bool stale);

    DatabaseQueue& m_queue;
    quint64 m_generation = 0;
    bool m_inFlight = false;
    // The tables the last completed fetch read; unknown after a failure,
    // when any change is worth a retry.
    std::optional<QSet<QString>> m_tablesRead;
    // Tables changed while the fetch in flight ran.
    QSet<QString> m_changedMeanwhile;
    int m_fetchCount = 0;
};
