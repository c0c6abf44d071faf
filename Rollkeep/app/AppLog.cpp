/*
 * Defines the two logging categories, both named under the application's bundle id.
 */
#include "AppLog.h"

Q_LOGGING_CATEGORY(lcRollkeepApp, ROLLKEEP_BUNDLE_ID ".RollkeepApp")
Q_LOGGING_CATEGORY(lcCatalogueInstance, ROLLKEEP_BUNDLE_ID ".CatalogueInstance")
