/*
 * Defines the logging categories that BrowserLog.h declares, their names prefixed with
 * ROLLKEEP_BUNDLE_ID.
 */
#include "BrowserLog.h"

Q_LOGGING_CATEGORY(lcCollectionSidebar, ROLLKEEP_BUNDLE_ID ".CollectionSidebar")
Q_LOGGING_CATEGORY(lcFilmRollLabel, ROLLKEEP_BUNDLE_ID ".FilmRollLabel")
