#include "StatelessParseStrategy.h"

void to_json(nlohmann::json& json, const StatelessParseStrategy&)
{
    json = nlohmann::json::object();
}

void from_json(const nlohmann::json&, StatelessParseStrategy&)
{
    // A strategy holds nothing, so there is nothing to read.
}
