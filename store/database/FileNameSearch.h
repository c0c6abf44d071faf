#pragma once

#include <QString>

#include <optional>

struct sqlite3_context;
struct sqlite3_value;

// The SQL function fnSearch, registered on every catalogue connection: the
// stored views match models to scans by their file names through it.
class FileNameSearch {
public:
    FileNameSearch() = delete;

    // fnSearch(location, term): 1 when the location's file name without its
    // extension contains the term (case counts), 0 when not, NULL when the
    // location is no readable text or the term is neither text nor UTF-8.
    static std::optional<bool> search(const std::optional<QString>& location, const std::optional<QString>& term);
    // The SQLite entry point of fnSearch, registered on every connection.
    static void fnSearch(sqlite3_context* context, int argumentCount, sqlite3_value** arguments);
};
