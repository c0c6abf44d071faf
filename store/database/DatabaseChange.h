#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// What committed writes changed, table by table: the rowids of the rows
// inserted, updated or deleted, or, where too many rows changed to list
// them, the whole table.
class DatabaseChange
{
public:
    // Beyond this many rows of one table only the table is kept.
    static constexpr qsizetype rowLimit = 10000;

    void note(const QString& table, qint64 rowid);
    // Folds in what a later change changed.
    void unite(const DatabaseChange& later);

    bool isEmpty() const { return m_tables.isEmpty(); }
    QSet<QString> tables() const;
    bool touches(const QString& table) const { return m_tables.contains(table); }
    bool touchesAny(const QSet<QString>& tables) const;
    // The rows changed of `table`; absent when the whole table counts as
    // changed, empty when the table was not changed.
    std::optional<QSet<qint64>> rows(const QString& table) const;

private:
    // An absent set: the whole table.
    QHash<QString, std::optional<QSet<qint64>>> m_tables;
};
