#include "TextUtilities.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>

#include <limits>

#include "RegularExpression.h"

namespace {

// Widths beyond this would only ever come from a mistyped format and would
// allocate without bound.
constexpr qsizetype maximumFormatWidth = 1024;

bool isUpperCaseLetter(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
}

qsizetype scalarCount(QStringView text)
{
    return text.toUcs4().size();
}

struct IntegerConversion {
    QString prefix;
    QString suffix;
    bool leftJustify = false;
    bool zeroPad = false;
    QChar positiveSign;
    qsizetype width = 0;
    std::optional<qsizetype> precision;
};

// Literal text in a format: "%%" is a percent sign, any other "%" is not text.
bool appendLiteral(QStringView piece, QString& out)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] != u'%') {
            out += piece[i];
            continue;
        }
        if (i + 1 < piece.size() && piece[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

std::optional<qsizetype> readNumber(QStringView format, qsizetype& i)
{
    qsizetype value = 0;
    const qsizetype start = i;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        value = value * 10 + (format[i].unicode() - u'0');
        if (value > maximumFormatWidth)
            return std::nullopt;
        ++i;
    }
    if (i == start)
        return 0;
    return value;
}

// Parses a format made of literal text around exactly one signed integer
// conversion, so that any value can be written whatever the format says.
std::optional<IntegerConversion> parseIntegerFormat(QStringView format)
{
    IntegerConversion conversion;
    qsizetype i = 0;
    // Find the first "%" that is not part of "%%".
    while (i < format.size()) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            i += 2;
            continue;
        }
        if (format[i] == u'%')
            break;
        ++i;
    }
    if (i >= format.size() || !appendLiteral(format.first(i), conversion.prefix))
        return std::nullopt;
    ++i;
    for (; i < format.size(); ++i) {
        const QChar flag = format[i];
        if (flag == u'-')
            conversion.leftJustify = true;
        else if (flag == u'0')
            conversion.zeroPad = true;
        else if (flag == u'+')
            conversion.positiveSign = u'+';
        else if (flag == u' ') {
            if (conversion.positiveSign.isNull())
                conversion.positiveSign = u' ';
        } else
            break;
    }
    const std::optional<qsizetype> width = readNumber(format, i);
    if (!width)
        return std::nullopt;
    conversion.width = *width;
    if (i < format.size() && format[i] == u'.') {
        ++i;
        conversion.precision = readNumber(format, i);
        if (!conversion.precision)
            return std::nullopt;
    }
    // Length modifiers that name a type at least as wide as int; the value is
    // always written whole.
    static const QStringView lengths[] = {u"ll", u"l", u"q", u"j"};
    for (QStringView length : lengths) {
        if (format.sliced(i).startsWith(length)) {
            i += length.size();
            break;
        }
    }
    if (i >= format.size() || (format[i] != u'd' && format[i] != u'i'))
        return std::nullopt;
    ++i;
    if (!appendLiteral(format.sliced(i), conversion.suffix))
        return std::nullopt;
    return conversion;
}

} // namespace

CounterFormatError::CounterFormatError(QString format) : m_format(std::move(format)) { }

QString CounterFormatError::description() const
{
    return QStringLiteral("\u201C%1\u201D is not a number format for a counter.").arg(m_format);
}

namespace TextUtilities {

bool isNotEmpty(const QString& text)
{
    return !text.isEmpty();
}

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString trimmingWhiteSpace(const QString& text)
{
    // Spaces and tabs only: every white-space character of category Zs, which
    // lie in the basic plane, plus the tab.
    auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

QString minified(const QString& text)
{
    QString result = text;
    result.remove(u'\n');
    return result;
}

QString quotedForm(const QString& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (QChar c : text) {
        if (c == u'"')
            result += u'\\';
        result += c;
    }
    result += u'"';
    return result;
}

QString camelCaps(const QString& text)
{
    QString result;
    qsizetype resultCount = 0;
    bool lastIsUpper = false;
    bool first = true;
    for (const char32_t scalar : text.toUcs4()) {
        const bool upper = isUpperCaseLetter(scalar);
        if (!first && upper && !(lastIsUpper && resultCount > 1)) {
            result += u' ';
            ++resultCount;
        }
        result += QStringView(QChar::fromUcs4(scalar));
        ++resultCount;
        lastIsUpper = upper;
        first = false;
    }
    return result;
}

bool matches(const QString& text, const QString& pattern)
{
    return RegularExpression(pattern).firstMatch(text).has_value();
}

std::optional<QString> substring(const QString& text, const QString& pattern)
{
    try {
        const RegularExpression expression(pattern);
        const std::optional<QRegularExpressionMatch> match = expression.firstMatch(text);
        if (!match)
            return std::nullopt;
        return RegularExpression::matchedString(*match, expression.captureCount() == 1 ? 1 : 0);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
}

QString formatInteger(const QString& format, qint64 value)
{
    const std::optional<IntegerConversion> conversion = parseIntegerFormat(format);
    if (!conversion)
        throw CounterFormatError(format);

    // The magnitude as unsigned, so that the smallest 64-bit value is written
    // correctly too.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    if (conversion->precision) {
        if (*conversion->precision == 0 && magnitude == 0)
            digits.clear();
        if (digits.size() < *conversion->precision)
            digits.prepend(QString(*conversion->precision - digits.size(), u'0'));
    }
    QString sign;
    if (value < 0)
        sign = QStringLiteral("-");
    else if (!conversion->positiveSign.isNull())
        sign = conversion->positiveSign;

    QString number;
    const qsizetype fill = conversion->width - sign.size() - digits.size();
    if (fill <= 0)
        number = sign + digits;
    else if (conversion->leftJustify)
        number = sign + digits + QString(fill, u' ');
    else if (conversion->zeroPad && !conversion->precision)
        number = sign + QString(fill, u'0') + digits;
    else
        number = QString(fill, u' ') + sign + digits;
    return conversion->prefix + number + conversion->suffix;
}

QString incrementingCounter(const QString& text, qint64 starting, qint64 by, const QString& format,
                            const QString& delimiter)
{
    if (!parseIntegerFormat(format))
        throw CounterFormatError(format);

    // The delimiter is literal text: characters with a meaning in patterns
    // must not change what is matched.
    static const QString digitsAtEnd = QStringLiteral("\\d+$");
    const RegularExpression expression(QRegularExpression::escape(delimiter) + digitsAtEnd);

    QString base = text;
    qint64 counter = starting;
    if (const std::optional<QRegularExpressionMatch> match = expression.firstMatch(text)) {
        QString matched = match->captured(0);
        qsizetype start = 0;
        qsizetype end = matched.size();
        while (start < end && delimiter.contains(matched[start]))
            ++start;
        while (end > start && delimiter.contains(matched[end - 1]))
            --end;
        bool ok = false;
        const qint64 current = matched.sliced(start, end - start).toLongLong(&ok, 10);
        qint64 stepped = 0;
        // A counter that cannot be stepped within 64 bits is treated like no
        // counter at all: a new one starts after it.
        if (ok && start < end && !__builtin_add_overflow(current, by, &stepped)) {
            counter = stepped;
            base.chop(matched.size());
        }
    }
    return base + delimiter + formatInteger(format, counter);
}

void incrementCounter(QString& text, qint64 starting, qint64 by, const QString& format, const QString& delimiter)
{
    text = incrementingCounter(text, starting, by, format, delimiter);
}

QString paddingNumbers(const QString& text, int width, const QString& character)
{
    static const RegularExpression digitRuns(QStringLiteral("\\d+"));
    QString result = text;
    const QList<QRegularExpressionMatch> runs = digitRuns.matches(text);
    // Last to first, so that filling a run does not move those before it.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        const qsizetype length = scalarCount(run->capturedView(0));
        if (length < width)
            result.insert(run->capturedStart(0), character.repeated(width - length));
    }
    return result;
}

void padNumbers(QString& text, int width, const QString& character)
{
    text = paddingNumbers(text, width, character);
}

QString pathExtension(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return text.sliced(dot + 1);
}

QString deletingPathExtension(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return text;
    return text.first(dot);
}

void deletePathExtension(QString& text)
{
    text = deletingPathExtension(text);
}

QString appendingPathExtension(const QString& text, const QString& extension)
{
    if (extension.startsWith(u'.'))
        return text + extension;
    return text + u'.' + extension;
}

void appendPathExtension(QString& text, const QString& extension)
{
    text = appendingPathExtension(text, extension);
}

bool hasPathExtension(const QString& text, const QString& extension)
{
    const QStringView wanted = extension.startsWith(u'.') ? QStringView(extension).sliced(1) : QStringView(extension);
    return pathExtension(text) == wanted;
}

int localizedStandardCompare(const QString& left, const QString& right)
{
    // A collator is costly to open and may be used from one thread at a time;
    // each thread keeps its own for the locale in force.
    struct Collators {
        QLocale locale;
        QCollator folded;
        QCollator exact;
    };
    thread_local std::optional<Collators> collators;
    // The C locale collates by code point and ignores numeric mode; its
    // speakers get the language-neutral order that English collation is.
    const QLocale current;
    const QLocale locale = current.language() == QLocale::C ? QLocale(QLocale::English) : current;
    if (!collators || collators->locale != locale) {
        collators.emplace(Collators{locale, QCollator(locale), QCollator(locale)});
        collators->folded.setNumericMode(true);
        collators->folded.setCaseSensitivity(Qt::CaseInsensitive);
        collators->exact.setNumericMode(true);
        collators->exact.setCaseSensitivity(Qt::CaseSensitive);
    }
    if (const int folded = collators->folded.compare(left, right))
        return folded;
    // Equal when case is ignored: still give distinct texts a fixed order.
    if (const int exact = collators->exact.compare(left, right))
        return exact;
    return left.compare(right);
}

bool localizedStandardLess(const QString& left, const QString& right)
{
    return localizedStandardCompare(left, right) < 0;
}

} // namespace TextUtilities
