/*
 * Compiles a pattern once, in the constructor, which throws when it is invalid, so the matching
 * methods run an expression known to be valid. They return Qt match objects, which the
 * matchedString overloads turn into optional texts.
 */
#include "RegularExpression.h"

RegularExpressionError::RegularExpressionError(QString pattern, QString reason)
    : m_pattern(std::move(pattern)), m_reason(std::move(reason))
{
}

QString RegularExpressionError::description() const
{
    // Both texts go into one arg() call, so a "%2" inside the pattern is not taken for a
    // placeholder.
    return QStringLiteral("The pattern \u201C%1\u201D is not a valid regular expression: %2.").arg(m_pattern, m_reason);
}

RegularExpression::RegularExpression(const QString& pattern, QRegularExpression::PatternOptions options)
    : m_expression(pattern, options | QRegularExpression::UseUnicodePropertiesOption)
{
    // Qt does not throw for a bad pattern; unchecked, it would simply never match.
    if (!m_expression.isValid())
        throw RegularExpressionError(pattern, m_expression.errorString());
}

std::optional<QRegularExpressionMatch> RegularExpression::firstMatch(const QString& text) const
{
    QRegularExpressionMatch match = m_expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match;
}

QList<QRegularExpressionMatch> RegularExpression::matches(const QString& text) const
{
    QList<QRegularExpressionMatch> result;
    QRegularExpressionMatchIterator iterator = m_expression.globalMatch(text);
    while (iterator.hasNext())
        result.append(iterator.next());
    return result;
}

std::optional<QString> RegularExpression::matchedString(const QRegularExpressionMatch& match, const QString& name)
{
    // Tells an unused group from one that captured empty text: on "b", "(a)|b" gives nothing and
    // "(a*)b" an empty text.
    if (!match.hasCaptured(name))
        return std::nullopt;
    return match.captured(name);
}

std::optional<QString> RegularExpression::matchedString(const QRegularExpressionMatch& match, int index)
{
    if (!match.hasCaptured(index))
        return std::nullopt;
    return match.captured(index);
}
