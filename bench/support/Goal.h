#pragma once

#include <algorithm>
#include <vector>

// How a benchmark states a goal's outcome: "met" or "NOT met". A goal that
// is a limit is judged on the worst of its rounds: a figure within the
// limit on most rounds only is not met.
namespace Goal {

inline const char* verdict(bool met)
{
    return met ? "met" : "NOT met";
}

inline double worst(const std::vector<double>& rounds)
{
    return rounds.empty() ? 0 : *std::max_element(rounds.begin(), rounds.end());
}

// Every round under `limit`.
inline const char* below(const std::vector<double>& rounds, double limit)
{
    return verdict(!rounds.empty() && worst(rounds) < limit);
}

// Every round at most `limit`.
inline const char* atMost(const std::vector<double>& rounds, double limit)
{
    return verdict(!rounds.empty() && worst(rounds) <= limit);
}

} // namespace Goal
