#include "QueryBindingBase.h"

#include "DatabaseQueue.h"
#include "StoreLog.h"

QueryBindingBase::QueryBindingBase(DatabaseQueue& queue, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
{
    connect(&m_queue, &DatabaseQueue::databaseChanged, this, &QueryBindingBase::databaseChanged);
}

QueryBindingBase::~QueryBindingBase() = default;

void QueryBindingBase::restart()
{
    ++m_generation;
    m_tablesRead.reset();
    m_changedMeanwhile.clear();
    // A fetch of the old query still in flight finishes first on the queue's
    // one worker; its result is dropped and the new fetch follows it at once.
    m_inFlight = false;
    fetch();
}

void QueryBindingBase::fetch()
{
    m_inFlight = true;
    m_changedMeanwhile.clear();
    ++m_fetchCount;
    startFetch(m_generation);
}

void QueryBindingBase::databaseChanged(const QSet<QString>& tables)
{
    if (m_inFlight) {
        m_changedMeanwhile.unite(tables);
        return;
    }
    if (m_tablesRead && !m_tablesRead->intersects(tables))
        return;
    fetch();
}

void QueryBindingBase::fetchSucceeded(quint64 generation, const QSet<QString>& tablesRead)
{
    if (!isCurrent(generation))
        return;
    m_tablesRead = tablesRead;
    fetchEnded(tablesRead.intersects(m_changedMeanwhile));
    Q_EMIT resultDelivered();
}

void QueryBindingBase::fetchFailedWith(quint64 generation, const QString& description)
{
    if (!isCurrent(generation))
        return;
    qCWarning(lcDatabaseQueue, "An observed query failed: %s", qUtf8Printable(description));
    m_tablesRead.reset();
    fetchEnded(!m_changedMeanwhile.isEmpty());
    Q_EMIT fetchFailed(description);
}

// Before the signal, so that a receiver that changes the query restarts
// from a settled state.
void QueryBindingBase::fetchEnded(bool stale)
{
    m_inFlight = false;
    if (stale)
        fetch();
}
