/*
 * Defines the logging categories, each named under the application's bundle identifier.
 */
#include "RollMetadataLog.h"

Q_LOGGING_CATEGORY(lcFilmRollWriter, ROLLKEEP_BUNDLE_ID ".FilmRollWriter")
Q_LOGGING_CATEGORY(lcMetaFilm, ROLLKEEP_BUNDLE_ID ".MetaFilm")
