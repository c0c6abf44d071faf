#include "RollMetadataLog.h"

Q_LOGGING_CATEGORY(lcFilmRollWriter, ROLLKEEP_BUNDLE_ID ".FilmRollWriter")
