#pragma once

#include <chrono>

// However it was asked for, a quit ends the process within a bound. Once
// armed (the event loop has been told to end, or SIGTERM or SIGINT came), a
// thread of its own waits out `limit`; a process still there then (a GUI
// thread held up, a worker that does not let go) is ended on the spot, with
// a line in the log. What the catalogue committed is kept: SQLite's journal
// undoes only the transaction that was in flight.
namespace QuitBound {

inline constexpr std::chrono::seconds limit{15};

// The first call starts the wait; later ones change nothing. `occasion`, a
// literal, names what asked for the end in the log. Safe from any thread,
// but not from a signal handler.
void arm(const char* occasion);

} // namespace QuitBound
