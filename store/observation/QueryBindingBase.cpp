#include "QueryBindingBase.h"

#include "DatabaseQueue.h"
#include "StoreLog.h"

QueryBindingBase::QueryBindingBase(DatabaseQueue& queue, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
{
    connect(&m_queue, &DatabaseQueue::rowsChanged, this, &QueryBindingBase::databaseChanged);
}

QueryBindingBase::~QueryBindingBase() = default;

void QueryBindingBase::restart()
{
    ++m_generation;
    m_tablesRead.reset();
    // A fetch of the old query still in flight finishes first on the queue's
    // one worker; its result is dropped and the new fetch follows it at once.
    m_inFlight = false;
    fetch(std::nullopt);
}

void QueryBindingBase::fetch(const std::optional<DatabaseChange>& since)
{
    m_inFlight = true;
    m_changedMeanwhile = {};
    ++m_fetchCount;
    startFetch(m_generation, since);
}

void QueryBindingBase::databaseChanged(const DatabaseChange& change)
{
    if (m_inFlight) {
        m_changedMeanwhile.unite(change);
        return;
    }
    if (!m_tablesRead) {
        fetch(std::nullopt);
        return;
    }
    if (change.touchesAny(*m_tablesRead))
        fetch(change);
}

void QueryBindingBase::fetchSucceeded(quint64 generation, const QSet<QString>& tablesRead, bool partial)
{
    if (!isCurrent(generation))
        return;
    if (partial && m_tablesRead)
        m_tablesRead->unite(tablesRead);
    else
        m_tablesRead = tablesRead;
    fetchEnded();
    Q_EMIT resultDelivered();
}

void QueryBindingBase::fetchFailedWith(quint64 generation, const QString& description)
{
    if (!isCurrent(generation))
        return;
    qCWarning(lcDatabaseQueue, "An observed query failed: %s", qUtf8Printable(description));
    m_tablesRead.reset();
    fetchEnded();
    Q_EMIT fetchFailed(description);
}

// Before the signal, so that a receiver that changes the query restarts
// from a settled state. A change that came while the fetch ran may or may
// not show in its result, so one more fetch follows it: a whole one after a
// failure, else one told of that change.
void QueryBindingBase::fetchEnded()
{
    m_inFlight = false;
    if (!m_tablesRead) {
        if (!m_changedMeanwhile.isEmpty())
            fetch(std::nullopt);
        return;
    }
    if (m_changedMeanwhile.touchesAny(*m_tablesRead))
        fetch(DatabaseChange(m_changedMeanwhile));
}
