#pragma once

#include <QLoggingCategory>

// One category per logger of the catalogue store.
Q_DECLARE_LOGGING_CATEGORY(lcDatabaseManager) // "Rollkeep.DatabaseManager"
Q_DECLARE_LOGGING_CATEGORY(lcFilmPhoto)       // "<bundle id>.FilmPhoto"
Q_DECLARE_LOGGING_CATEGORY(lcFilmRoll)        // "<bundle id>.FilmRoll"
Q_DECLARE_LOGGING_CATEGORY(lcDatabaseQueue)   // "<bundle id>.DatabaseQueue"
Q_DECLARE_LOGGING_CATEGORY(lcDepartedPhotos)  // "<bundle id>.DepartedPhotos"
