/*
 * Collects the ids of dated rolls whose advance counts as calendar days, then hands them over as
 * one set to be dated again.
 */
#include "CalendarDayAdvances.h"

#include "Database.h"
#include "DateAdvancing.h"
#include "FilmRoll.h"

#include <QSet>

namespace CalendarDayAdvances {

void migrate(Database& database)
{
    QSet<qint64> rolls;
    database.forEachRow(QStringLiteral("SELECT \"id\", \"dateAdvance\" FROM \"filmRoll\" "
                                       "WHERE \"captureDate\" IS NOT NULL AND \"dateAdvance\" IS NOT NULL"),
                        {}, [&](const SqlStatement& row) {
                            // The query leaves out NULL advances, so column 1 can be dereferenced
                            // here.
                            if (DateAdvancing::calendarDays(*row.real(1)))
                                rolls.insert(row.requiredInt64(0));
                        });
    FilmRoll::advanceDatesAgain(rolls, database);
}

} // namespace CalendarDayAdvances
