#include "Database.h"

#include "FileNameSearch.h"
#include "StoreError.h"

#include "TextUtilities.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

int compareLocalizedStandard(void*, int leftLength, const void* left, int rightLength, const void* right)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(left), leftLength);
    const QString b = QString::fromUtf8(static_cast<const char*>(right), rightLength);
    return TextUtilities::localizedStandardCompare(a, b);
}

void capitalized(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    QString text = QString::fromUtf8(bytes, sqlite3_value_bytes(arguments[0]));
    // Each word's first letter upper case, the rest lower case.
    bool wordStart = true;
    for (QChar& c : text) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    const QByteArray result = text.toUtf8();
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

int traceStatement(unsigned, void*, void* statement, void* unexpandedSql)
{
    // The unexpanded text, so bound values never reach the output.
    Q_UNUSED(statement)
    const char* sql = static_cast<const char*>(unexpandedSql);
    std::fprintf(stdout, "SQL: %s\n", sql);
    std::fflush(stdout);
    return 0;
}

} // namespace

Database::Database(const QString& path, bool enableTrace, Access access)
{
    const QByteArray file = path.toUtf8();
    const int mode = access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // A plain path: no URI parsing, whatever the text holds.
    int rc = sqlite3_open_v2(file.constData(), &m_connection, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection))
                                             : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
        throw StoreError(StoreError::Kind::database,
                         QStringLiteral("The catalogue at %1 could not be opened: %2").arg(path, message), rc);
    }
    sqlite3_extended_result_codes(m_connection, 1);
    // A backup tool or a second reader holding a read transaction delays a
    // write for up to this long instead of failing it as "database is locked".
    sqlite3_busy_timeout(m_connection, busyTimeoutMs);
    try {
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));

        rc = sqlite3_create_function_v2(m_connection, "fnSearch", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &FileNameSearch::fnSearch, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwError(m_connection, rc);
        rc = sqlite3_create_function_v2(m_connection, "capitalized", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &capitalized, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwError(m_connection, rc);

        rc = sqlite3_create_collation_v2(m_connection, "localizedStandardCompare", SQLITE_UTF8, nullptr,
                                         &compareLocalizedStandard, nullptr);
        if (rc != SQLITE_OK)
            throwError(m_connection, rc);

        sqlite3_set_authorizer(m_connection, &Database::authorize, this);
        sqlite3_update_hook(m_connection, &Database::noteUpdate, this);
        if (enableTrace)
            sqlite3_trace_v2(m_connection, SQLITE_TRACE_STMT, &traceStatement, nullptr);
    } catch (...) {
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
        throw;
    }
}

Database::~Database()
{
    for (auto& [sql, cached] : m_statements)
        sqlite3_finalize(cached->statement);
    sqlite3_close_v2(m_connection);
}

bool Database::isReadOnly() const
{
    return sqlite3_db_readonly(m_connection, "main") == 1;
}

void Database::refuseIfMoved()
{
    int moved = 0;
    if (sqlite3_file_control(m_connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        throwFailure(m_connection, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY_DBMOVED)), SQLITE_READONLY_DBMOVED);
}

// Switching between the rollback journal and the log changes two bytes of
// the file's header, in its first sector, and writes the rest of the first
// page back as it was: nothing a power loss could tear. Nor need the new
// header reach the disk before the next commit: SQLite reads a log it finds
// beside the file whatever the header says, and the first checkpoint syncs
// the file. So the switches do not wait for the disk, which on a busy disk
// cost the catalogue's open and close some 20 ms each.
//
// In the log, a commit does not wait for the disk either (synchronous =
// NORMAL): that wait was the longest part of an edit made on the GUI
// thread. A power loss (not a crash of the program) may then cost the
// commits since the last checkpoint, which comes within about a second
// (LogCheckpointer) and syncs the log and the file; the file is never
// damaged by it.
bool Database::useWriteAheadLog()
{
    if (isReadOnly())
        return false;
    // The pragma answers with the mode in force, which stays the old one
    // where the log cannot be kept; it fails where the log's files cannot be
    // made beside the catalogue (a folder that refuses new files), and the
    // rollback journal stays then too.
    bool logged = false;
    try {
        execute(QStringLiteral("PRAGMA synchronous = OFF"));
        try {
            logged = scalar(QStringLiteral("PRAGMA journal_mode = WAL"))
                         .toString()
                         .compare(u"wal", Qt::CaseInsensitive)
                == 0;
        } catch (const StoreError&) {
        }
        execute(logged ? QStringLiteral("PRAGMA synchronous = NORMAL") : QStringLiteral("PRAGMA synchronous = FULL"));
    } catch (const StoreError&) {
        return false;
    }
    return logged;
}

void Database::useRollbackJournal()
{
    // Leaving the log needs the file to itself; SQLite refuses at once
    // where another connection has it open.
    try {
        // Every commit reaches the file, and the disk, first; the header is
        // switched without waiting only once the log holds nothing more.
        const bool copied = checkpointLog();
        execute(copied ? QStringLiteral("PRAGMA synchronous = OFF") : QStringLiteral("PRAGMA synchronous = FULL"));
        execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
        execute(QStringLiteral("PRAGMA synchronous = FULL"));
    } catch (const StoreError&) {
        // The last connection to close folds the log in, and the file stays
        // readable in log mode meanwhile.
    }
}

void Database::onLogCommit(std::function<void()> committed)
{
    m_logCommitted = std::move(committed);
    sqlite3_wal_hook(m_connection, m_logCommitted ? &Database::noteLogCommit : nullptr, this);
}

int Database::noteLogCommit(void* self, sqlite3*, const char*, int)
{
    static_cast<Database*>(self)->m_logCommitted();
    return SQLITE_OK;
}

bool Database::checkpointLog()
{
    // A connection opens the log only as it first reads the file; until
    // then a checkpoint finds no log and reports nothing to copy.
    scalar(QStringLiteral("PRAGMA schema_version"));
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc
        = sqlite3_wal_checkpoint_v2(m_connection, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    // Busy: another connection is copying or the log is being reset.
    if (rc == SQLITE_BUSY)
        return false;
    if (rc != SQLITE_OK)
        throwError(m_connection, rc);
    // Both are -1 where the file keeps no log.
    return copiedFrames == logFrames;
}

bool Database::isStorageFailure(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

QString Database::resultText(int resultCode)
{
    return QString::fromUtf8(sqlite3_errstr(resultCode));
}

void Database::throwError(sqlite3* connection, int resultCode)
{
    throwFailure(connection, QString::fromUtf8(sqlite3_errmsg(connection)), resultCode);
}

void Database::throwFailure(sqlite3* connection, const QString& sqliteMessage, int resultCode)
{
    // SQLite's own text says what went wrong but not where; a user with more
    // than one catalogue, or a support request, needs the file too.
    const char* file = sqlite3_db_filename(connection, "main");
    const QString message = file && *file
        ? QStringLiteral("The catalogue %1 reported an error: %2").arg(QString::fromUtf8(file), sqliteMessage)
        : sqliteMessage;
    throw StoreError(StoreError::Kind::database, message, resultCode);
}

void Database::execute(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty()) {
        const QByteArray text = sql.toUtf8();
        char* error = nullptr;
        const int rc = sqlite3_exec(m_connection, text.constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
            sqlite3_free(error);
            throwFailure(m_connection, message, rc);
        }
        return;
    }
    SqlStatement statement = cached(sql);
    statement.bind(values);
    statement.run();
}

SqlStatement Database::prepare(const QString& sql)
{
    return SqlStatement(m_connection, sql);
}

SqlStatement Database::cached(const QString& sql)
{
    // Enough for the texts the program runs; others are prepared each time.
    constexpr size_t capacity = 128;
    // The tables a statement reads are reported while it is prepared, so a
    // read being tracked prepares afresh.
    if (m_readTables)
        return SqlStatement(m_connection, sql);
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        if (m_statements.size() >= capacity)
            return SqlStatement(m_connection, sql);
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(m_connection, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            throwError(m_connection, rc);
        }
        auto entry = std::make_unique<CachedStatement>();
        entry->statement = statement;
        found = m_statements.emplace(sql, std::move(entry)).first;
    }
    CachedStatement& entry = *found->second;
    if (entry.inUse)
        return SqlStatement(m_connection, sql);
    return SqlStatement(m_connection, entry.statement, &entry.inUse);
}

void Database::forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<void(const SqlStatement&)>& row)
{
    SqlStatement statement = cached(sql);
    statement.bind(values);
    while (statement.step())
        row(statement);
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    SqlStatement statement = cached(sql);
    statement.bind(values);
    if (!statement.step())
        return QVariant();
    return statement.value(0);
}

int Database::changes() const
{
    return sqlite3_changes(m_connection);
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_connection);
}

bool Database::isInTransaction() const
{
    return sqlite3_get_autocommit(m_connection) == 0;
}

DatabaseChange Database::takeChanges()
{
    return std::exchange(m_changes, {});
}

void Database::discardChangedTables()
{
    m_changes = {};
}

QSet<QString> Database::tablesReadDuring(const std::function<void()>& body)
{
    QSet<QString> tables;
    QSet<QString>* previous = std::exchange(m_readTables, &tables);
    try {
        body();
    } catch (...) {
        m_readTables = previous;
        throw;
    }
    m_readTables = previous;
    return tables;
}

int Database::authorize(void* self, int action, const char* first, const char*, const char*, const char*)
{
    auto* database = static_cast<Database*>(self);
    if (action == SQLITE_READ && database->m_readTables && first && std::strncmp(first, "sqlite_", 7) != 0)
        database->m_readTables->insert(QString::fromUtf8(first));
    // DROP TABLE and DROP VIEW ask for DELETE on the same name right after; ignoring that
    // one would cancel the drop.
    if (action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE || action == SQLITE_DROP_VIEW
        || action == SQLITE_DROP_TEMP_VIEW) {
        database->m_droppingTable = QByteArray(first ? first : "");
        return SQLITE_OK;
    }
    if (action == SQLITE_DELETE && first && std::strncmp(first, "sqlite_", 7) != 0) {
        if (database->m_droppingTable == first) {
            database->m_droppingTable.clear();
            return SQLITE_OK;
        }
        // Ignoring a DELETE only turns off SQLite's truncate optimisation,
        // which would delete every row without telling the update hook.
        return SQLITE_IGNORE;
    }
    return SQLITE_OK;
}

void Database::noteUpdate(void* self, int, const char*, const char* table, long long rowid)
{
    if (std::strncmp(table, "sqlite_", 7) == 0)
        return;
    static_cast<Database*>(self)->m_changes.note(QString::fromUtf8(table), rowid);
}
