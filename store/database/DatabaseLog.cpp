/*
 * Defines one logging category, named ROLLKEEP_BUNDLE_ID followed by ".LogCheckpointer".
 */
#include "DatabaseLog.h"

Q_LOGGING_CATEGORY(lcLogCheckpointer, ROLLKEEP_BUNDLE_ID ".LogCheckpointer")
