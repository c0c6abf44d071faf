#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Finds, among models known by a search term, the one with the lowest id
// whose term occurs in a file name, exactly as SQLite's
// `filename LIKE '%' || term || '%'` decides it: letters compared without
// regard to case in ASCII only, "%" in a term standing for any run of
// characters and "_" for any one character, an empty term occurring in every
// name, and an absent term in none.
//
// Terms without wildcards are looked up by every piece of the name of a
// length some term has, so a name costs the same however many models there
// are; the few terms with wildcards are matched one by one.
class ModelNameIndex
{
public:
    void add(qint64 id, const std::optional<QString>& term);
    std::optional<qint64> lowestMatch(const QString& filename) const;

    // `text LIKE pattern` with SQLite's built-in rules (no escape character).
    static bool like(const QString& text, const QString& pattern);

private:
    // Folded term -> the lowest id with it.
    QHash<QString, qint64> m_plainTerms;
    QList<qsizetype> m_termLengths;
    qsizetype m_shortestTerm = 0;
    struct Pattern
    {
        qint64 id;
        QString pattern; // the term between "%" and "%"
    };
    QList<Pattern> m_patterns;
};
