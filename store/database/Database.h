#pragma once

#include "DatabaseChange.h"
#include "SqlStatement.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// The catalogue's one SQLite connection, prepared for the catalogue: foreign
// keys on, the function "fnSearch", the collation "localizedStandardCompare"
// (a file browser's order: by locale, digits by value, case last), the
// function "capitalized" and, when asked for, the "SQL: " trace of every
// statement's text (bound values are never printed).
//
// Only the database queue holds one; closures run on it receive it by
// reference. It is not safe for concurrent use.
class Database {
public:
    // How long a statement waits for a lock another connection holds.
    static constexpr int busyTimeoutMs = 5000;

    enum class Access { readWrite, readOnly };

    Database(const QString& path, bool enableTrace, Access access = Access::readWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement with bound values, ignoring rows. With no values
    // the text may hold several statements.
    void execute(const QString& sql, const QVariantList& values = {});
    SqlStatement prepare(const QString& sql);
    // A prepared statement kept by the connection for texts run again and
    // again (a statement already running gives a fresh one).
    SqlStatement cached(const QString& sql);
    // Runs a query and calls `row` for each result row.
    void forEachRow(const QString& sql, const QVariantList& values,
                    const std::function<void(const SqlStatement&)>& row);
    // The first column of the first row; an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    int changes() const;
    qint64 lastInsertRowId() const;
    bool isInTransaction() const;

    // The rows written since the last take (from the update hook).
    DatabaseChange takeChanges();
    void discardChangedTables();

    // Runs `body` and returns the tables (views resolved to their tables)
    // that its statements read (they are prepared afresh meanwhile, not
    // taken from the cache).
    QSet<QString> tablesReadDuring(const std::function<void()>& body);

    sqlite3* handle() const { return m_connection; }

    // Throws what SQLite gives a write to a file that was moved or deleted
    // (SQLITE_READONLY_DBMOVED) when the catalogue's path no longer names
    // the file this connection has open. SQLite checks this itself only with
    // a rollback journal; with the write-ahead log the writes would go on
    // into a file nobody will open again.
    void refuseIfMoved();
    // Whether SQLite opened the catalogue file read-only: it falls back to
    // that when the file refuses writing (its mode, or an immutable flag).
    bool isReadOnly() const;
    // Switches the file to write-ahead logging, so that readers on other
    // connections go on beside a writer and beside each other; false when
    // the file keeps its rollback journal (opened read-only, or a file
    // system without the shared memory the log needs). In the log a commit
    // does not wait for the disk; a checkpoint does (see Database.cpp).
    bool useWriteAheadLog();
    // Folds the log back into the file and returns it to its rollback
    // journal, as the file is kept between runs; left as it is while
    // another connection still has the file open.
    void useRollbackJournal();
    // Calls `committed` after each commit into the write-ahead log, on the
    // committing thread and inside the commit, so it must be quick. It
    // replaces SQLite's own checkpoint every thousand pages, which would run
    // inside the commit of whichever thread wrote (the GUI thread's too).
    void onLogCommit(std::function<void()> committed);
    // Copies the write-ahead log's committed pages into the catalogue file
    // as far as no read on another connection still needs the pages they
    // replace, without waiting for any lock; true when the file then holds
    // every commit (or the file keeps no log).
    bool checkpointLog();
    // Whether an error of this SQLite result code means the catalogue file
    // could not take a write (read-only, full, locked, damaged, gone), as
    // opposed to a statement the schema refused.
    static bool isStorageFailure(int resultCode);
    // SQLite's English text for the result code.
    static QString resultText(int resultCode);

    // Throws the connection's last error as a StoreError whose description
    // names the catalogue file.
    [[noreturn]] static void throwError(sqlite3* connection, int resultCode);

private:
    [[noreturn]] static void throwFailure(sqlite3* connection, const QString& sqliteMessage, int resultCode);
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    static void noteUpdate(void* self, int operation, const char* database, const char* table, long long rowid);
    static int noteLogCommit(void* self, sqlite3* connection, const char* database, int pages);

    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };

    sqlite3* m_connection = nullptr;
    std::unordered_map<QString, std::unique_ptr<CachedStatement>> m_statements;
    DatabaseChange m_changes;
    QSet<QString>* m_readTables = nullptr;
    QByteArray m_droppingTable;
    std::function<void()> m_logCommitted;
};
