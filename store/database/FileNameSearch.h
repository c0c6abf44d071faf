#pragma once

#include <QString>

#include <optional>

struct sqlite3_context;
struct sqlite3_value;

// How a scan's file name and a model's search term are compared, and the
// SQL function fnSearch, registered on every catalogue connection, that
// compares them so.
//
// A model's file-name component is suggested without the characters no file
// name on Linux can hold ("/" and NUL), and a default component also without
// spaces; so a name contains a term when it holds the term as it is, or when,
// with spaces, "/" and NUL taken out of both, it holds what is left of the
// term (when anything is).
class FileNameSearch {
public:
    FileNameSearch() = delete;

    // `text` without "/" and NUL, which no file name can hold.
    static QString nameable(QString text);
    // `text` without spaces (U+0020), "/" and NUL: the form in which names
    // and terms are also compared.
    static QString comparable(QString text);
    // Whether `name` contains `term` as above, letters compared as they are.
    static bool contains(const QString& name, const QString& term);

    // fnSearch(location, term): 1 when the location's file name without its
    // extension contains the term (`contains`), 0 when not, NULL when the
    // location is no readable text or the term is neither text nor UTF-8.
    static std::optional<bool> search(const std::optional<QString>& location, const std::optional<QString>& term);
    // The SQLite entry point of fnSearch, registered on every connection.
    static void fnSearch(sqlite3_context* context, int argumentCount, sqlite3_value** arguments);
};
