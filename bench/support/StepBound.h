#pragma once

#include <chrono>
#include <string>

// Keeps a benchmark from running on without end on a loaded machine: the
// benchmark names each step as it begins it, with the longest it may take;
// a step that runs past its bound ends the process (exit status 3) after
// saying which step it waited for and how long. A step's bound is generous,
// tens of times what it takes on a quiet machine: it bounds a stall, it is
// no goal.
namespace StepBound {

// From now on the benchmark is in `step`, for at most `bound`.
void begin(std::string step, std::chrono::seconds bound);

} // namespace StepBound
