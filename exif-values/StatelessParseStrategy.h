#pragma once

#include <nlohmann/json.hpp>

// The base of the format styles' parse strategies. A strategy holds no
// settings, so all of one kind are equal; in JSON it is an empty object, and
// reading one takes nothing from the document and never fails.
class StatelessParseStrategy
{
public:
    friend bool operator==(const StatelessParseStrategy&, const StatelessParseStrategy&) = default;
};

void to_json(nlohmann::json& json, const StatelessParseStrategy& strategy);
void from_json(const nlohmann::json& json, StatelessParseStrategy& strategy);
