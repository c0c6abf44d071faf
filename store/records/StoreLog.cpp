/*
 * Defines the store's Qt logging categories; their name strings are what logging filter rules
 * match against.
 */
#include "StoreLog.h"

Q_LOGGING_CATEGORY(lcDatabaseManager, "Rollkeep.DatabaseManager")
Q_LOGGING_CATEGORY(lcFilmPhoto, ROLLKEEP_BUNDLE_ID ".FilmPhoto")
Q_LOGGING_CATEGORY(lcFilmRoll, ROLLKEEP_BUNDLE_ID ".FilmRoll")
Q_LOGGING_CATEGORY(lcDatabaseQueue, ROLLKEEP_BUNDLE_ID ".DatabaseQueue")
Q_LOGGING_CATEGORY(lcDepartedPhotos, ROLLKEEP_BUNDLE_ID ".DepartedPhotos")
