#include "SomeCodingKey.h"

#include <QHashFunctions>

#include <charconv>

using namespace Qt::Literals::StringLiterals;

namespace {

// Accepts an optional sign and at least one ASCII digit, nothing else, within
// the 64-bit range. QString::toLongLong would also accept blanks around it.
std::optional<qint64> parseDecimal(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes a minus sign but no plus sign: drop a leading plus
    // ourselves, and make sure a digit follows whatever sign there was.
    const char* number = begin;
    if (number != end && *number == '+')
        ++number;
    const char* digits = (number != end && *number == '-' && number == begin) ? number + 1 : number;
    if (digits == end || *digits < '0' || *digits > '9')
        return std::nullopt;
    qint64 value = 0;
    const auto [rest, error] = std::from_chars(number, end, value);
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

} // namespace

SomeCodingKey::SomeCodingKey(const QString& stringValue)
    : m_stringValue(stringValue)
    , m_intValue(parseDecimal(stringValue))
{
}

SomeCodingKey::SomeCodingKey(qint64 intValue)
    : m_stringValue(QString::number(intValue))
    , m_intValue(intValue)
{
}

QString SomeCodingKey::description() const
{
    QString text = u"SomeCodingKey(\""_s + m_stringValue + u'"';
    if (m_intValue)
        text += u", int: "_s + QString::number(*m_intValue);
    return text + u')';
}

size_t qHash(const SomeCodingKey& key, size_t seed) noexcept
{
    if (const auto number = key.intValue())
        return qHashMulti(seed, key.stringValue(), 1, *number);
    return qHashMulti(seed, key.stringValue(), 0);
}
