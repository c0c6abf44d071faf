#include "DatabaseQueue.h"

#include "StoreError.h"

#include <QThread>

DatabaseQueue::DatabaseQueue(const QString& path, bool enableTrace, QObject* parent)
    : QObject(parent), m_path(path), m_enableTrace(enableTrace)
{
    m_writer.database = std::make_unique<Database>(path, enableTrace);
    // One worker: awaited accesses run one after the other, in order.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    m_workerReader.readsOneSnapshot = true;
    m_interactiveReader.readsOneSnapshot = true;
}

DatabaseQueue::~DatabaseQueue()
{
    m_worker.waitForDone();
    if (!readsAreSeparate())
        return;
    m_writer.database->onLogCommit(nullptr);
    m_checkpointer.reset();
    m_interactiveReader.database.reset();
    m_workerReader.database.reset();
    // Between runs the file keeps its rollback journal: a file in log mode
    // cannot even be read where its folder refuses the log's files (a
    // catalogue made read-only with its folder), and a copy of the file
    // alone holds every write.
    m_writer.database->useRollbackJournal();
}

void DatabaseQueue::separateReads()
{
    if (readsAreSeparate())
        return;
    // The worker reads which connection to use as each access starts.
    m_worker.waitForDone();
    const bool logged
        = writeWithoutTransaction([](Database& database) { return database.useWriteAheadLog(); });
    if (!logged)
        return;
    m_checkpointer = std::make_unique<LogCheckpointer>(m_path, [this] {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT logCheckpointed(); }, Qt::QueuedConnection);
    });
    writeWithoutTransaction([this](Database& database) {
        database.onLogCommit([checkpointer = m_checkpointer.get()] { checkpointer->noteCommit(); });
    });
    m_readsSeparate = true;
}

std::unique_ptr<Database> DatabaseQueue::openReader() const
{
    return std::make_unique<Database>(m_path, m_enableTrace, Database::Access::readOnly);
}

bool DatabaseQueue::isHeldByThisThread() const
{
    const Qt::HANDLE self = QThread::currentThreadId();
    const Connection* connections[] = {&m_writer, &m_workerReader, &m_interactiveReader};
    for (const Connection* connection : connections) {
        if (connection->holder.load() == self)
            return true;
    }
    return false;
}

DatabaseQueue::Access::Access(DatabaseQueue& queue, Connection& connection, Announce announce)
    : m_queue(queue), m_connection(connection), m_announce(announce)
{
    // Nested accesses are refused on every connection alike: on the same one
    // it would deadlock, and on another the inner one would not see what
    // the outer one has not committed.
    if (m_queue.isHeldByThisThread())
        throw StoreError(StoreError::Kind::reentrantAccess,
                         QStringLiteral("A database access was started inside another one on the same thread."));
    m_connection.mutex.lock();
    m_connection.holder.store(QThread::currentThreadId());
    try {
        if (!m_connection.database)
            m_connection.database = m_queue.openReader();
        // Kept prepared: a read's own statements may be few and quick.
        if (m_connection.readsOneSnapshot)
            m_connection.database->cached(QStringLiteral("BEGIN")).run();
    } catch (...) {
        m_connection.holder.store(nullptr);
        m_connection.mutex.unlock();
        throw;
    }
}

DatabaseQueue::Access::~Access()
{
    if (m_connection.readsOneSnapshot) {
        // Nothing was written: a rollback ends the read as a commit would,
        // and cannot be kept waiting.
        try {
            m_connection.database->cached(QStringLiteral("ROLLBACK")).run();
        } catch (const StoreError&) {
        }
    }
    DatabaseChange change = m_connection.database->takeChanges();
    if (m_announce != Announce::always)
        change = {};
    m_connection.holder.store(nullptr);
    m_connection.mutex.unlock();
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
    // The writing connection's answer: the read ones are read-only by design.
    return writeWithoutTransaction([](Database& database) { return database.isReadOnly(); });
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
