/*
 * Answers from SQL whether a stored location's file name holds a search term. The entry point
 * turns its two SQL arguments into optional strings, the search decodes the location and takes its
 * bare file name, and the comparison tries the term as given before the stripped forms. A value
 * that is absent at either step becomes SQL NULL.
 */
#include "FileNameSearch.h"

#include "StoredPath.h"

#include <sqlite3.h>

#include <utility>

QString FileNameSearch::nameable(QString text)
{
    text.remove(u'/');
    text.remove(QChar(u'\0'));
    return text;
}

QString FileNameSearch::comparable(QString text)
{
    text.remove(u' ');
    return nameable(std::move(text));
}

bool FileNameSearch::contains(const QString& name, const QString& term)
{
    if (name.contains(term, Qt::CaseSensitive))
        return true;
    const QString compared = comparable(term);
    // A term of only spaces or "/" strips to nothing, and every string contains the empty one, so
    // without the check "/" would match every name. Otherwise "IMG 01" holds "G0" here, as
    // "IMG01".
    return !compared.isEmpty() && comparable(name).contains(compared, Qt::CaseSensitive);
}

std::optional<bool> FileNameSearch::search(const std::optional<QString>& location,
                                            const std::optional<QString>& term)
{
    if (!location || location->isEmpty() || !term)
        return std::nullopt;
    const std::optional<QString> path = StoredPath::decode(*location);
    if (!path)
        return std::nullopt;
    return contains(StoredPath::fileNameWithoutExtension(*path), *term);
}

void FileNameSearch::fnSearch(sqlite3_context* context, int, sqlite3_value** arguments)
{
    std::optional<QString> location;
    if (sqlite3_value_type(arguments[0]) == SQLITE_TEXT) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
        // The byte count is read after the text, since fetching the text may convert its encoding
        // and change the length.
        location = QString::fromUtf8(bytes, sqlite3_value_bytes(arguments[0]));
    }
    std::optional<QString> term;
    switch (sqlite3_value_type(arguments[1])) {
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
        term = QString::fromUtf8(bytes, sqlite3_value_bytes(arguments[1]));
        break;
    }
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char*>(sqlite3_value_blob(arguments[1])),
                               sqlite3_value_bytes(arguments[1]));
        const QString decoded = QString::fromUtf8(bytes);
        // Invalid UTF-8 decodes to replacement characters: not a term.
        if (decoded.toUtf8() == bytes)
            term = decoded;
        break;
    }
    default:
        break;
    }
    const std::optional<bool> result = search(location, term);
    if (result)
        sqlite3_result_int(context, *result ? 1 : 0);
    else
        sqlite3_result_null(context);
}
