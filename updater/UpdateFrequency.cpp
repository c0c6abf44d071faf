/*
 * Turns the offered check intervals into seconds and back; the way back searches the same list and
 * numbers, so the two directions cannot disagree.
 */
#include "UpdateFrequency.h"

namespace UpdateFrequencies {

const QList<UpdateFrequency>& allCases()
{
    static const QList<UpdateFrequency> cases { UpdateFrequency::hourly, UpdateFrequency::daily,
        UpdateFrequency::weekly };
    return cases;
}

double rawValue(UpdateFrequency frequency)
{
    switch (frequency) {
    case UpdateFrequency::hourly:
        return 3600;
    case UpdateFrequency::daily:
        return 86400;
    case UpdateFrequency::weekly:
        return 604800;
    }
    return 0;
}

std::optional<UpdateFrequency> fromRawValue(double seconds)
{
    // The comparison is exact, so 86400 gives daily and 86400.5 gives nothing.
    for (UpdateFrequency frequency : allCases())
        if (rawValue(frequency) == seconds)
            return frequency;
    return std::nullopt;
}

} // namespace UpdateFrequencies
