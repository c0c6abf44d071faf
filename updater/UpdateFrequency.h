#pragma once

#include <QList>

#include <optional>

// The intervals between automatic update checks that the settings page
// offers, in seconds.
enum class UpdateFrequency { hourly, daily, weekly };

namespace UpdateFrequencies {

// In this order: hourly, daily, weekly.
const QList<UpdateFrequency>& allCases();
double rawValue(UpdateFrequency frequency);
// Exactly 3600, 86400 or 604800; any other number gives no case.
std::optional<UpdateFrequency> fromRawValue(double seconds);

} // namespace UpdateFrequencies
