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

void keepLowest(std::optional<qint64>& best, qint64 id)
{
    if (!best || id < *best)
        best = id;
}

} // namespace

void ModelNameIndex::add(qint64 id, const std::optional<QString>& term)
{
    if (!term)
        return;
    if (term->contains(u'%') || term->contains(u'_')) {
        m_patterns.append({ id, *term });
        return;
    }
    const QString key = foldedText(*term);
    auto found = m_plainTerms.find(key);
    if (found == m_plainTerms.end()) {
        m_plainTerms.insert(key, id);
        if (!m_termLengths.contains(key.size()))
            m_termLengths.append(key.size());
        m_shortestTerm = *std::min_element(m_termLengths.cbegin(), m_termLengths.cend());
    } else if (id < found.value()) {
        found.value() = id;
    }
}

std::optional<qint64> ModelNameIndex::lowestMatch(const QString& filename) const
{
    // Most names are shorter than every model's name.
    if (m_patterns.isEmpty() && (m_plainTerms.isEmpty() || filename.size() < m_shortestTerm))
        return std::nullopt;
    std::optional<qint64> best;
    const QString name = foldedText(filename);
    for (const qsizetype length : m_termLengths) {
        for (qsizetype start = 0; start + length <= name.size(); ++start) {
            // A view of the piece, not a copy, as the key looked up.
            const QString piece = QString::fromRawData(name.constData() + start, length);
            const auto found = m_plainTerms.constFind(piece);
            if (found != m_plainTerms.cend())
                keepLowest(best, found.value());
        }
    }
    for (const Pattern& pattern : m_patterns) {
        if ((!best || pattern.id < *best)
            && like(filename, QStringLiteral("%") + pattern.pattern + QStringLiteral("%")))
            keepLowest(best, pattern.id);
    }
    return best;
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
