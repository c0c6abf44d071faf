#pragma once

class Database;

// Rolls advanced by whole days, in a catalogue from before such an advance
// stepped the calendar (DateAdvancing): their photos were dated by exact
// 24-hour steps, so a frame after the clocks changed shows an hour off the
// time of day the roll's date gives.
namespace CalendarDayAdvances {

// The catalogue change "v8_CalendarDays": every dated roll whose advance is
// whole days is stepped again by the calendar, in the machine's zone.
// Pinned photos keep their dates; only dates that change are written.
void migrate(Database& database);

} // namespace CalendarDayAdvances
