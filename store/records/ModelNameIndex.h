#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Finds the model a file name names among models known by a search term,
// exactly as the stored view "metadataSelection" decides it
// (MetadataSelectionSql::v6).
//
// A term occurs in a name when the name is `LIKE '%' || term || '%'`, or
// when, with spaces and "/" taken out of both, the name holds what is left of
// the term, if anything is. Of the terms that occur, the longest (what is
// left of it, in characters) names the model, so a scan named for the
// "Nikon F3 HP" is not taken for the "Nikon F3"; of equally long ones, the
// model with the lowest id. LIKE is SQLite's: letters compared without
// regard to case in ASCII only, "%" in a term standing for any run of
// characters and "_" for any one character, an empty term occurring in every
// name, an absent term in none, and a pattern, like a length, read only up
// to a NUL in it.
//
// Terms without wildcards are looked up by every piece of the name (without
// spaces and "/") of a length some term has, so a name costs the same
// however many models there are; the few terms with wildcards are matched
// one by one.
class ModelNameIndex
{
public:
    void add(qint64 id, const std::optional<QString>& term);
    std::optional<qint64> bestMatch(const QString& filename) const;

    // `text LIKE pattern` with SQLite's built-in rules (no escape character).
    static bool like(const QString& text, const QString& pattern);

private:
    struct Match
    {
        qsizetype length; // of what is left of the term, in characters
        qint64 id;
    };
    // Whether `candidate` names the model rather than `best`.
    static bool beats(Match candidate, const std::optional<Match>& best);

    // Folded term without spaces and "/" -> the best model with it.
    QHash<QString, Match> m_plainTerms;
    QList<qsizetype> m_termLengths;
    qsizetype m_shortestTerm = 0;
    struct Pattern
    {
        Match match;
        QString asItIs; // "%" term "%"
        QString compared; // the same without spaces and "/"; empty: none
    };
    QList<Pattern> m_patterns;
};
