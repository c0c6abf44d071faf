#pragma once

#include <QString>

#include <optional>

// The key of every object the metadata walk writes: a text, and the integer
// that text spells when it is exactly one decimal 64-bit number.
class SomeCodingKey {
public:
    explicit SomeCodingKey(const QString& stringValue);
    explicit SomeCodingKey(qint64 intValue);

    const QString& stringValue() const { return m_stringValue; }
    std::optional<qint64> intValue() const { return m_intValue; }

    // SomeCodingKey("text", int: 42)
    QString description() const;

    friend bool operator==(const SomeCodingKey&, const SomeCodingKey&) = default;

private:
    QString m_stringValue;
    std::optional<qint64> m_intValue;
};

size_t qHash(const SomeCodingKey& key, size_t seed = 0) noexcept;
