/*
 * Records changes per table in one of three states: no entry means untouched, a set lists the
 * rowids, and an entry without a set means the whole table. The last state is final: note() and
 * unite() leave such an entry as it is.
 */
#include "DatabaseChange.h"

void DatabaseChange::note(const QString& table, qint64 rowid)
{
    auto found = m_tables.find(table);
    if (found == m_tables.end())
        found = m_tables.insert(table, QSet<qint64> {});
    std::optional<QSet<qint64>>& rows = found.value();
    if (!rows)
        return;
    rows->insert(rowid);
    // Repeats of a rowid do not count: the 10000th distinct one is still listed, the 10001st gives
    // up the list.
    if (rows->size() > rowLimit)
        rows.reset();
}

void DatabaseChange::unite(const DatabaseChange& later)
{
    for (auto entry = later.m_tables.cbegin(); entry != later.m_tables.cend(); ++entry) {
        const auto found = m_tables.find(entry.key());
        if (found == m_tables.end()) {
            m_tables.insert(entry.key(), entry.value());
            continue;
        }
        std::optional<QSet<qint64>>& rows = found.value();
        if (!rows)
            continue;
        // The sizes are added without looking for shared rowids, so two equal sets of 6000 count
        // as 12000 and become the whole table.
        if (!entry.value() || rows->size() + entry.value()->size() > rowLimit) {
            rows.reset();
            continue;
        }
        rows->unite(*entry.value());
    }
}

QSet<QString> DatabaseChange::tables() const
{
    QSet<QString> names;
    names.reserve(m_tables.size());
    for (auto entry = m_tables.cbegin(); entry != m_tables.cend(); ++entry)
        names.insert(entry.key());
    return names;
}

bool DatabaseChange::touchesAny(const QSet<QString>& tables) const
{
    for (const QString& table : tables) {
        if (m_tables.contains(table))
            return true;
    }
    return false;
}

std::optional<QSet<qint64>> DatabaseChange::rows(const QString& table) const
{
    const auto found = m_tables.constFind(table);
    if (found == m_tables.cend())
        return QSet<qint64> {};
    return found.value();
}
