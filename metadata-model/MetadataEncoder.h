#pragma once

#include "SomeCodingKey.h"

#include <nlohmann/json.hpp>

// The one keyed object a metadata record writes itself into. Nested records
// write into the same object, so a record always becomes one flat object.
// Keys are not checked for uniqueness: a key written twice keeps the last value.
class MetadataEncoder {
public:
    void encode(const SomeCodingKey& key, nlohmann::json value);

    const nlohmann::json& object() const { return m_object; }
    nlohmann::json takeObject() { return std::move(m_object); }

private:
    nlohmann::json m_object = nlohmann::json::object();
};
