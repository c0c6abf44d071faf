#pragma once

#include "Database.h"
#include "StoreError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Reading and writing a record of one table with an `id` primary key.
// A record type R provides:
//   static QString databaseTableName();
//   static const QStringList& columnNames();   // "id" first
//   QVariantList columnValues() const;          // in the order of columnNames()
//   static R fromRow(const SqlStatement& row, int first); // columns from `first` on
//   std::optional<qint64> id;
namespace TableRecord {

// "alias"."column", … for every column of R, in order: a selection that
// fromRow() reads, also inside a join.
template <typename R>
QString selection(const QString& alias)
{
    QStringList parts;
    for (const QString& column : R::columnNames())
        parts << QStringLiteral("\"%1\".\"%2\"").arg(alias, column);
    return parts.join(u',');
}

// Reads R from the columns starting at `first`, or nothing when its id
// column is NULL (an outer join that found no row).
template <typename R>
std::optional<R> fromOptionalRow(const SqlStatement& row, int first)
{
    if (row.isNull(first))
        return std::nullopt;
    return R::fromRow(row, first);
}

// Inserts every column; an absent id lets the database choose one. The
// assigned id is not written back into the record.
template <typename R>
void insert(Database& database, const R& record)
{
    static const QString sql = [] {
        QStringList marks;
        for (qsizetype i = 0; i < R::columnNames().size(); ++i)
            marks << QStringLiteral("?");
        QStringList quoted;
        for (const QString& column : R::columnNames())
            quoted << u'"' + column + u'"';
        return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
            .arg(R::databaseTableName(), quoted.join(u','), marks.join(u','));
    }();
    database.execute(sql, record.columnValues());
}

// Whether the table holds a row with this id.
template <typename R>
bool exists(Database& database, qint64 id)
{
    static const QString sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"id\" = ?").arg(R::databaseTableName());
    return database.scalar(sql, {id}).isValid();
}

// Writes every column of the row with the record's id; false when the
// record has no id or no row has it. A row that a unique rule of the table
// (ON CONFLICT IGNORE) kept as it was counts as there: it changed no row,
// but inserting the record would fail on its id.
template <typename R>
bool update(Database& database, const R& record)
{
    if (!record.id)
        return false;
    static const QString sql = [] {
        QStringList assignments;
        for (const QString& column : R::columnNames().mid(1))
            assignments << QStringLiteral("\"%1\" = ?").arg(column);
        return QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?")
            .arg(R::databaseTableName(), assignments.join(u','));
    }();
    QVariantList values = record.columnValues().mid(1);
    values << *record.id;
    database.execute(sql, values);
    return database.changes() > 0 || exists<R>(database, *record.id);
}

// Writes only the columns in which `edited` differs from `opened`, the
// record as it was read before the edits, to the row with the edited
// record's id: what changed meanwhile in the other columns stays. False
// when the record has no id or no row has it (as update()); with no column
// changed nothing is written.
template <typename R>
bool updateChanges(Database& database, const R& opened, const R& edited)
{
    if (!edited.id)
        return false;
    const QStringList& columns = R::columnNames();
    const QVariantList before = opened.columnValues();
    const QVariantList after = edited.columnValues();
    QStringList assignments;
    QVariantList values;
    for (qsizetype i = 1; i < columns.size(); ++i) {
        if (before.at(i) != after.at(i)) {
            assignments << QStringLiteral("\"%1\" = ?").arg(columns.at(i));
            values << after.at(i);
        }
    }
    if (!assignments.isEmpty()) {
        values << *edited.id;
        database.execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?")
                             .arg(R::databaseTableName(), assignments.join(u',')),
                         values);
        if (database.changes() > 0)
            return true;
    }
    return exists<R>(database, *edited.id);
}

// Updates the row with the record's id, or inserts the record when it has no
// id or no row has it. Never INSERT OR REPLACE: with foreign keys on, that
// deletes the old row first and cascades the deletion to what refers to it.
template <typename R>
void save(Database& database, const R& record)
{
    if (!update(database, record))
        insert(database, record);
}

// The records of the table, filtered and ordered by `clauses` (SQL after
// the FROM clause, table alias "t"), with bound values.
template <typename R>
QList<R> fetchAll(Database& database, const QString& clauses = {}, const QVariantList& values = {})
{
    const QString sql = QStringLiteral("SELECT %1 FROM \"%2\" AS \"t\" %3")
                            .arg(selection<R>(QStringLiteral("t")), R::databaseTableName(), clauses);
    QList<R> records;
    database.forEachRow(sql, values, [&](const SqlStatement& row) { records.append(R::fromRow(row, 0)); });
    return records;
}

template <typename R>
std::optional<R> fetchOne(Database& database, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    const QList<R> found = fetchAll<R>(database, QStringLiteral("WHERE \"t\".\"id\" = ?"), {*id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

template <typename R>
bool deleteOne(Database& database, std::optional<qint64> id)
{
    if (!id)
        return false;
    database.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"id\" = ?").arg(R::databaseTableName()), {*id});
    return database.changes() > 0;
}

// An optional value as a bound SQL value (absent: NULL).
template <typename T>
QVariant sqlValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A list of ids as the one JSON text that "json_each(?)" reads; absent ids
// are left out, since they match no row.
QString idList(const QList<std::optional<qint64>>& ids);
QString idList(const QList<qint64>& ids);
QString textList(const QStringList& texts);

} // namespace TableRecord
