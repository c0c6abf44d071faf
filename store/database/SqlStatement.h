#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement. Values are always bound, never spliced
// into the text. Column accessors named "required" throw a decoding error
// when the column is NULL; the plain ones read NULL as absent.
class SqlStatement {
public:
    SqlStatement(sqlite3* connection, const QString& sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&&) = delete;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Binds the values to the parameters 1, 2, … in order.
    void bind(const QVariantList& values);
    // Binds one value to the 1-based parameter index. A null or invalid
    // QVariant binds NULL, a bool 0 or 1, a QDateTime the stored date text.
    void bind(int index, const QVariant& value);

    // Runs the statement to its next row: true when a row is available,
    // false when done. A SQLite error is thrown.
    bool step();
    // Runs the statement to its end, ignoring rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;

    bool isNull(int column) const;
    std::optional<qint64> int64(int column) const;
    std::optional<double> real(int column) const;
    std::optional<QString> text(int column) const;
    std::optional<bool> boolean(int column) const;
    std::optional<QDateTime> date(int column) const;
    QVariant value(int column) const;

    qint64 requiredInt64(int column) const;
    double requiredReal(int column) const;
    QString requiredText(int column) const;
    bool requiredBoolean(int column) const;

    sqlite3_stmt* handle() const { return m_statement; }

private:
    friend class Database;
    // A statement of the connection's cache: reset, not finalised, when done.
    SqlStatement(sqlite3* connection, sqlite3_stmt* cached, bool* inUse);

    [[noreturn]] void throwMissing(int column) const;
    void checkNumeric(int column) const;

    sqlite3* m_connection;
    sqlite3_stmt* m_statement = nullptr;
    bool* m_inUse = nullptr; // set for a cached statement
};
