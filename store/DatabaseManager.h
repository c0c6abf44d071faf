#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3_context;
struct sqlite3_value;
class DatabaseMigrator;
class DatabaseQueue;

// The catalogue's schema: its named migrations and the SQL function fnSearch.
class DatabaseManager {
public:
    DatabaseManager() = delete;

    // Applies the migrations the file does not record yet, in order. Returns
    // true when the file records a migration this version does not know
    // (a newer version of the application wrote it); the queue keeps the
    // answer (DatabaseQueue::isFromNewerVersion). Throws the first error.
    static bool prepare(DatabaseQueue& queue);

    // The five migrations, registered in their order.
    static const DatabaseMigrator& migrator();
    static QStringList migrationIdentifiers();

    // fnSearch(location, term): 1 when the location's file name without its
    // extension contains the term (case counts), 0 when not, NULL when the
    // location is no readable text or the term is neither text nor UTF-8.
    static std::optional<bool> search(const std::optional<QString>& location, const std::optional<QString>& term);
    // The SQLite entry point of fnSearch, registered on every connection.
    static void fnSearch(sqlite3_context* context, int argumentCount, sqlite3_value** arguments);
};
