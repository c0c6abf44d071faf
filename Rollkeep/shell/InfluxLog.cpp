/*
 * Defines the logging category, joining its name from two string literals.
 */
#include "InfluxLog.h"

Q_LOGGING_CATEGORY(lcInfluxLogger, ROLLKEEP_BUNDLE_ID ".InfluxLogger")
