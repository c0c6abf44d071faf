#include "ModelNameIndex.h"

#include <algorithm>

namespace {

// SQLite folds ASCII letters only.
char32_t folded(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

QString foldedText(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return result;
}

// What the view compares besides the text itself: it without spaces and "/"
// (SQLite's replace() cannot take out a NUL, so neither does this).
QString compared(QString text)
{
    text.remove(u' ');
    text.remove(u'/');
    return text;
}

// SQLite reads a LIKE pattern only up to a NUL in it.
QString asSqliteReadsIt(QString pattern)
{
    const qsizetype nul = pattern.indexOf(QChar(u'\0'));
    if (nul >= 0)
        pattern.truncate(nul);
    return pattern;
}

bool hasWildcardOrNul(const QString& term)
{
    return term.contains(u'%') || term.contains(u'_') || term.contains(QChar(u'\0'));
}

// The characters SQLite's length() counts: code points before a NUL.
qsizetype sqliteLength(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size() && text.at(at) != QChar(u'\0'); ++at) {
        if (!text.at(at).isLowSurrogate())
            ++count;
    }
    return count;
}

} // namespace

bool ModelNameIndex::beats(Match candidate, const std::optional<Match>& best)
{
    return !best || candidate.length > best->length || (candidate.length == best->length && candidate.id < best->id);
}

void ModelNameIndex::add(qint64 id, const std::optional<QString>& term)
{
    if (!term)
        return;
    const QString rest = compared(*term);
    const Match match { sqliteLength(rest), id };
    // A plain term is found just when what is left of it is found in what
    // is left of the name; the others are matched as the view says.
    if (hasWildcardOrNul(*term) || (rest.isEmpty() && !term->isEmpty())) {
        const QString percent = QStringLiteral("%");
        m_patterns.append({ match, asSqliteReadsIt(percent + *term + percent),
            rest.isEmpty() ? QString() : asSqliteReadsIt(percent + rest + percent) });
        return;
    }
    const QString key = foldedText(rest);
    auto found = m_plainTerms.find(key);
    if (found == m_plainTerms.end()) {
        m_plainTerms.insert(key, match);
        if (!m_termLengths.contains(key.size()))
            m_termLengths.append(key.size());
        m_shortestTerm = *std::min_element(m_termLengths.cbegin(), m_termLengths.cend());
    } else if (beats(match, found.value())) {
        found.value() = match;
    }
}

std::optional<qint64> ModelNameIndex::bestMatch(const QString& filename) const
{
    // Most names are shorter than every model's name.
    if (m_patterns.isEmpty() && (m_plainTerms.isEmpty() || filename.size() < m_shortestTerm))
        return std::nullopt;
    std::optional<Match> best;
    const QString rest = compared(filename);
    const QString name = foldedText(rest);
    for (const qsizetype length : m_termLengths) {
        for (qsizetype start = 0; start + length <= name.size(); ++start) {
            // A view of the piece, not a copy, as the key looked up.
            const QString piece = QString::fromRawData(name.constData() + start, length);
            const auto found = m_plainTerms.constFind(piece);
            if (found != m_plainTerms.cend() && beats(found.value(), best))
                best = found.value();
        }
    }
    for (const Pattern& pattern : m_patterns) {
        if (beats(pattern.match, best)
            && (like(filename, pattern.asItIs) || (!pattern.compared.isEmpty() && like(rest, pattern.compared))))
            best = pattern.match;
    }
    if (!best)
        return std::nullopt;
    return best->id;
}

bool ModelNameIndex::like(const QString& text, const QString& pattern)
{
    // By code points: "_" stands for one, whether UTF-16 needs one unit for
    // it or two. Greedy matching that backs up to the last "%" seen.
    const QList<uint> t = text.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    qsizetype ti = 0;
    qsizetype pi = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p.at(pi) == U'%') {
            star = pi++;
            resume = ti;
        } else if (pi < p.size() && (p.at(pi) == U'_' || folded(p.at(pi)) == folded(t.at(ti)))) {
            ++pi;
            ++ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p.at(pi) == U'%')
        ++pi;
    return pi == p.size();
}
