#pragma once

#include "Database.h"
#include "LogCheckpointer.h"
#include "StoreError.h"
#include "Transaction.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QPromise>

#include <atomic>
#include <memory>
#include <type_traits>

// Serialises every access to the catalogue's connection.
//
// Blocking accesses run the closure on the caller's thread:
//     auto cameras = queue.read([](Database& db) { return RKCamera::fetchAll(db); });
//     queue.write([&](Database& db) { camera.save(db); });
// Awaited ones run it on the queue's own worker thread and return a QFuture:
//     QFuture<int> count = queue.readAsync([](Database& db) { ... });
//
// Once separateReads() has put the file in write-ahead-log mode, reads no
// longer wait behind other accesses that they need not wait for: the
// awaited reads (a fetch of every photo) run on a read-only connection of
// the worker's, and the blocking reads made on the queue's thread (the GUI
// thread's short reads) on one of their own. Every write, and every
// blocking read made on another thread, keeps the one writing connection.
// A read started after a write committed sees that write, whichever
// connection it runs on. Each read connection opens at its first access.
//
// In that mode each burst of committed writes is copied from the log into
// the catalogue file itself within about a second (see LogCheckpointer), on
// a connection and thread of their own; logCheckpointed() says when.
//
// A write is one transaction: committed when the closure returns, rolled back
// when it throws. After a committed write, rowsChanged() names the rows it
// wrote and then databaseChanged() the tables; the signals are emitted on the
// thread the queue lives in (the GUI thread), at once for a write made there
// and through the event loop for a write made elsewhere. A rolled-back write
// announces nothing.
//
// Starting an access from inside another on the same thread is a programming
// error: it throws StoreError (reentrantAccess) instead of deadlocking.
class DatabaseQueue : public QObject {
    Q_OBJECT

public:
    // Opens (creating when missing) the catalogue file at `path`.
    explicit DatabaseQueue(const QString& path, bool enableTrace = false, QObject* parent = nullptr);
    ~DatabaseQueue() override;

    QString path() const { return m_path; }

    // Switches the catalogue file to write-ahead logging, which lets reads
    // take connections of their own; the file returns to its rollback
    // journal when the queue closes. Called once the file is known to be one this version may
    // change, before any other thread uses the queue; where the log cannot
    // be kept, every access stays on the one connection.
    void separateReads();
    // Whether separateReads() took effect.
    bool readsAreSeparate() const { return m_readsSeparate.load(); }

    template <typename F>
    auto read(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        Connection& connection
            = readsAreSeparate() && QThread::currentThread() == thread() ? m_interactiveReader : m_writer;
        Access access(*this, connection, Access::Announce::always);
        return body(*connection.database);
    }

    template <typename F>
    auto write(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return writeAnnouncing(std::forward<F>(body), true);
    }

    // A write the program makes on its own (a folder watch's), which its
    // maker tries again until it is stored: its failure is not the user's
    // to hear of, so writeFailed() is not emitted for it.
    template <typename F>
    auto writeOwnChange(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        return writeAnnouncing(std::forward<F>(body), false);
    }

private:
    template <typename F>
    auto writeAnnouncing(F&& body, bool announceFailure) -> std::invoke_result_t<F&, Database&>
    {
        using Result = std::invoke_result_t<F&, Database&>;
        try {
            Access access(*this, m_writer, Access::Announce::onCommit);
            Transaction transaction(*m_writer.database);
            if constexpr (std::is_void_v<Result>) {
                body(*m_writer.database);
                transaction.commit();
                access.committed();
            } else {
                Result result = body(*m_writer.database);
                transaction.commit();
                access.committed();
                return result;
            }
        } catch (const StoreError& error) {
            if (announceFailure)
                noteWriteFailure(error);
            throw;
        }
    }

public:
    // Whether the catalogue file was opened read-only (see Database).
    bool isReadOnly();

    // Holds the connection without opening a transaction: for work that must
    // change connection settings between transactions (the migrations).
    template <typename F>
    auto writeWithoutTransaction(F&& body) -> std::invoke_result_t<F&, Database&>
    {
        Access access(*this, m_writer, Access::Announce::always);
        return body(*m_writer.database);
    }

    template <typename F>
    auto readAsync(F body) -> QFuture<std::invoke_result_t<F&, Database&>>
    {
        return enqueue([this, body = std::move(body)]() mutable {
            Connection& connection = readsAreSeparate() ? m_workerReader : m_writer;
            Access access(*this, connection, Access::Announce::always);
            return body(*connection.database);
        });
    }

    template <typename F>
    auto writeAsync(F body) -> QFuture<std::invoke_result_t<F&, Database&>>
    {
        return enqueue([this, body = std::move(body)]() mutable { return write(body); });
    }

Q_SIGNALS:
    // The rows (by table and rowid) that a committed write changed.
    void rowsChanged(const DatabaseChange& change);
    // The tables (by their names in the schema) that a committed write changed.
    void databaseChanged(const QSet<QString>& tables);
    // A write failed because the catalogue file could not take it (see
    // Database::isStorageFailure); `reason` is SQLite's text for it. Emitted
    // on the queue's thread, besides the error the writer gets.
    void writeFailed(const QString& reason);
    // The catalogue file itself now holds every write committed before the
    // log's pages were copied into it (write-ahead-log mode only). Emitted on
    // the queue's thread.
    void logCheckpointed();

private:
    // One SQLite connection and the lock that lets one thread at a time use
    // it. A read connection is opened by its first access.
    struct Connection {
        std::unique_ptr<Database> database;
        QMutex mutex;
        std::atomic<Qt::HANDLE> holder{nullptr};
        // A read connection runs each access in one read transaction: every
        // statement of it sees the file as the first one found it, however
        // many writes commit meanwhile.
        bool readsOneSnapshot = false;
    };

    // Holds a connection's lock for one access; on leaving, releases it and
    // then announces what changed (or drops it for a write that did not
    // commit).
    class Access {
    public:
        enum class Announce { always, onCommit };
        Access(DatabaseQueue& queue, Connection& connection, Announce announce);
        ~Access();
        void committed() { m_announce = Announce::always; }

    private:
        DatabaseQueue& m_queue;
        Connection& m_connection;
        Announce m_announce;
    };

    bool isHeldByThisThread() const;
    std::unique_ptr<Database> openReader() const;

    void announce(const DatabaseChange& change);
    void noteWriteFailure(const StoreError& error);

    // Runs `work` on the worker after every access queued before it. The
    // future comes from a promise, not from QtConcurrent: waiting on a
    // QtConcurrent future may run its task at once on the waiting thread,
    // ahead of the ones queued earlier, and the queue would lose its order.
    template <typename Work>
    auto enqueue(Work work) -> QFuture<std::invoke_result_t<Work&>>
    {
        using Result = std::invoke_result_t<Work&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_worker.start([promise, work = std::make_shared<Work>(std::move(work))] {
            try {
                if constexpr (std::is_void_v<Result>)
                    (*work)();
                else
                    promise->addResult((*work)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    QString m_path;
    bool m_enableTrace;
    Connection m_writer;
    Connection m_workerReader;
    Connection m_interactiveReader;
    std::atomic<bool> m_readsSeparate{false};
    std::unique_ptr<LogCheckpointer> m_checkpointer;
    QThreadPool m_worker;
};
