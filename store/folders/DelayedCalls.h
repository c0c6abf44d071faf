#pragma once

#include <chrono>
#include <functional>

// Calls a function once a delay has passed, on one thread of its own shared
// by the whole process, for the folder watches' workers, which have no event
// loop of their own. A call should be short (it hands its work to a pool);
// calls still waiting when the process ends are dropped.
namespace DelayedCalls {

void after(std::chrono::milliseconds delay, std::function<void()> call);

} // namespace DelayedCalls
