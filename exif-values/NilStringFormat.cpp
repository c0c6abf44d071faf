/*
 * Maps absent to the empty text and back, so a present but empty text comes back as absent after a
 * round trip.
 */
#include "NilStringFormat.h"

#include "ExifJsonCoding.h"

std::optional<QString> NilStringFormat::Strategy::parse(const QString& text) const
{
    // isEmpty() holds for a null QString too, so both become absent.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString NilStringFormat::format(const std::optional<QString>& text) const
{
    return orEmpty(text);
}

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

void to_json(nlohmann::json& json, const NilStringFormat& format)
{
    json = { { "parseStrategy", format.parseStrategy } };
}

void from_json(const nlohmann::json& json, NilStringFormat& format)
{
    ExifJsonCoding::requireKey(json, "parseStrategy", u"NilStringFormat").get_to(format.parseStrategy);
}
