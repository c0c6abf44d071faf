#pragma once

#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>

#include <optional>

#include "RollkeepError.h"

// Thrown when a pattern does not compile.
class RegularExpressionError : public RollkeepError {
public:
    RegularExpressionError(QString pattern, QString reason);
    QString description() const override;
    const QString& pattern() const { return m_pattern; }
    ROLLKEEP_ERROR_CLONEABLE(RegularExpressionError)

private:
    QString m_pattern;
    QString m_reason;
};

// A compiled regular expression in which the character classes follow Unicode
// ("\d" matches any decimal digit, "\w" any word character of any script), so
// that patterns behave the same for every language a user writes names in.
class RegularExpression {
public:
    // Throws RegularExpressionError when the pattern does not compile.
    explicit RegularExpression(const QString& pattern,
                               QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

    // The first match anywhere in the text, or nothing.
    std::optional<QRegularExpressionMatch> firstMatch(const QString& text) const;
    // Every match in the text, in text order.
    QList<QRegularExpressionMatch> matches(const QString& text) const;

    int captureCount() const { return m_expression.captureCount(); }
    const QRegularExpression& expression() const { return m_expression; }

    // The text a named or numbered group captured (0 is the whole match), or
    // nothing when the group took no part in the match.
    static std::optional<QString> matchedString(const QRegularExpressionMatch& match, const QString& name);
    static std::optional<QString> matchedString(const QRegularExpressionMatch& match, int index);

private:
    QRegularExpression m_expression;
};
