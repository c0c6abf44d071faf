/*
 * Replaces text in a list of strings, pairing each with the replacement at its index, and supplies
 * the error for a list of replacements that is too short.
 */
#include "CollectionUtilities.h"

StringReplacementError::StringReplacementError(qsizetype elementCount, qsizetype replacementCount)
    : m_elementCount(elementCount), m_replacementCount(replacementCount)
{
}

QString StringReplacementError::failureReason() const
{
    return QStringLiteral("More input strings (%1) given than replacement strings (%2).")
        .arg(m_elementCount)
        .arg(m_replacementCount);
}

namespace CollectionUtilities {

QStringList batchReplacingOccurrences(const QStringList& texts, const QString& target,
                                      const QStringList& replacements, Qt::CaseSensitivity caseSensitivity,
                                      std::optional<TextRange> range)
{
    // Checked before the loop, so that replacements[i] is in bounds for every text.
    if (replacements.size() < texts.size())
        throw StringReplacementError(texts.size(), replacements.size());

    QStringList result;
    result.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        if (!range) {
            result.append(QString(text).replace(target, replacements[i], caseSensitivity));
            continue;
        }
        const qsizetype start = std::clamp(range->start, qsizetype(0), text.size());
        // The end counts from the unclipped start: in a text of 5, start -2 with length 4 gives 0
        // to 2, and start 3 with length 10 gives 3 to 5.
        const qsizetype end = std::clamp(range->start + std::max(range->length, qsizetype(0)), start, text.size());
        QString inside = text.sliced(start, end - start);
        inside.replace(target, replacements[i], caseSensitivity);
        // Only the slice was searched, so an occurrence that crosses either edge of the range
        // stays as it was.
        result.append(text.first(start) + inside + text.sliced(end));
    }
    return result;
}

} // namespace CollectionUtilities
