#include "DatabaseQueue.h"

#include "StoreError.h"

#include <QThread>

DatabaseQueue::DatabaseQueue(const QString& path, bool enableTrace, QObject* parent)
    : QObject(parent), m_path(path), m_database(std::make_unique<Database>(path, enableTrace))
{
    // One worker: awaited accesses run one after the other, in order.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

DatabaseQueue::~DatabaseQueue()
{
    m_worker.waitForDone();
}

DatabaseQueue::Access::Access(DatabaseQueue& queue, Announce announce) : m_queue(queue), m_announce(announce)
{
    const Qt::HANDLE self = QThread::currentThreadId();
    if (m_queue.m_holder.load() == self)
        throw StoreError(StoreError::Kind::reentrantAccess,
                         QStringLiteral("A database access was started inside another one on the same thread."));
    m_queue.m_mutex.lock();
    m_queue.m_holder.store(self);
}

DatabaseQueue::Access::~Access()
{
    DatabaseChange change = m_queue.m_database->takeChanges();
    if (m_announce != Announce::always)
        change = {};
    m_queue.m_holder.store(nullptr);
    m_queue.m_mutex.unlock();
    if (!change.isEmpty())
        m_queue.announce(change);
}

void DatabaseQueue::announce(const DatabaseChange& change)
{
    const auto emitBoth = [this, change] {
        Q_EMIT rowsChanged(change);
        Q_EMIT databaseChanged(change.tables());
    };
    if (QThread::currentThread() == thread()) {
        emitBoth();
        return;
    }
    QMetaObject::invokeMethod(this, emitBoth, Qt::QueuedConnection);
}

bool DatabaseQueue::isReadOnly()
{
    return read([](Database& database) { return database.isReadOnly(); });
}

void DatabaseQueue::noteWriteFailure(const StoreError& error)
{
    if (error.kind() != StoreError::Kind::database || !Database::isStorageFailure(error.sqliteCode()))
        return;
    const QString reason = Database::resultText(error.sqliteCode());
    if (QThread::currentThread() == thread()) {
        Q_EMIT writeFailed(reason);
        return;
    }
    QMetaObject::invokeMethod(this, [this, reason] { Q_EMIT writeFailed(reason); }, Qt::QueuedConnection);
}
