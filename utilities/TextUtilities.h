#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

#include "RollkeepError.h"

// Thrown when a counter format is not one integer conversion such as "%d",
// "%04d" or "%ld".
class CounterFormatError : public RollkeepError {
public:
    explicit CounterFormatError(QString format);
    QString description() const override;
    ROLLKEEP_ERROR_CLONEABLE(CounterFormatError)

private:
    QString m_format;
};

// Operations on plain texts. Those named as verbs in the present tense
// (incrementCounter, padNumbers, ...) change the text they are given; the
// others return a new text.
namespace TextUtilities {

bool isNotEmpty(const QString& text);

// The bytes decoded as UTF-8, or nothing when they are not valid UTF-8.
std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);

// Without spaces and tabs at either end; line breaks stay.
QString trimmingWhiteSpace(const QString& text);

// Without any line feed.
QString minified(const QString& text);

// In double quotation marks, each inner quotation mark preceded by a backslash.
QString quotedForm(const QString& text);

// A space before each capital, except inside a run of capitals (a single
// leading capital is always followed by one): "FocalLength" -> "Focal Length".
QString camelCaps(const QString& text);

// Whether the pattern matches anywhere in the text. Throws
// RegularExpressionError when the pattern does not compile.
bool matches(const QString& text, const QString& pattern);

// The first match of the pattern, or its capture when the pattern has exactly
// one group. Nothing when the pattern does not compile, nothing matches, or the
// one group took no part in the match.
std::optional<QString> substring(const QString& text, const QString& pattern);

// The text with its trailing counter (delimiter followed by digits) stepped by
// `by`, or `starting` appended after the delimiter when there is none:
// "Roll 9" -> "Roll 10", "Roll" -> "Roll 1". `format` is one printf-style
// integer conversion with optional literal text ("%d", "%04d", "%ld", ...);
// anything else throws CounterFormatError.
QString incrementingCounter(const QString& text, qint64 starting, qint64 by, const QString& format,
                            const QString& delimiter);
void incrementCounter(QString& text, qint64 starting, qint64 by, const QString& format, const QString& delimiter);

// `value` written with a printf-style integer format (see incrementingCounter).
QString formatInteger(const QString& format, qint64 value);

// Every run of digits shorter than `width` filled on the left with `character`
// repeated: width 3 with "0" turns "Roll 7" into "Roll 007".
QString paddingNumbers(const QString& text, int width, const QString& character);
void padNumbers(QString& text, int width, const QString& character);

// File-name extensions on plain texts: the full stop is the only separator.
QString pathExtension(const QString& text);
// The text without its last full stop and what follows; a text without a full
// stop is returned whole.
QString deletingPathExtension(const QString& text);
void deletePathExtension(QString& text);
QString appendingPathExtension(const QString& text, const QString& extension);
void appendPathExtension(QString& text, const QString& extension);
// Exact, case-sensitive; a leading full stop of `extension` is ignored.
bool hasPathExtension(const QString& text, const QString& extension);

// The order in which a file browser sorts names: case-insensitive, runs of
// digits by their value, the user's locale applied; texts that differ only in
// ways this ignores still get a fixed order. Negative, zero or positive.
int localizedStandardCompare(const QString& left, const QString& right);
// Whether `left` sorts strictly before `right` in that order.
bool localizedStandardLess(const QString& left, const QString& right);

} // namespace TextUtilities
