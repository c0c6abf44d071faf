#pragma once

#include <QHashFunctions>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "StatelessParseStrategy.h"

// An optional text in a text field: absent shows as the empty text, and the
// empty text reads back as absent.
class NilStringFormat
{
public:
    class Strategy : public StatelessParseStrategy
    {
    public:
        // Absent for the empty text, otherwise the text unchanged (blanks too).
        std::optional<QString> parse(const QString& text) const;
    };

    Strategy parseStrategy;

    static NilStringFormat nilString() { return NilStringFormat(); }

    QString format(const std::optional<QString>& text) const;

    friend bool operator==(const NilStringFormat&, const NilStringFormat&) = default;
};

inline size_t qHash(const NilStringFormat&, size_t seed = 0)
{
    return seed;
}

// The text, or the empty text when absent.
QString orEmpty(const std::optional<QString>& text);

void to_json(nlohmann::json& json, const NilStringFormat& format);
void from_json(const nlohmann::json& json, NilStringFormat& format);
