/*
 * Defines the activity manager's log category, prefixed with ROLLKEEP_BUNDLE_ID.
 */
#include "ShellLog.h"

Q_LOGGING_CATEGORY(lcActivityManager, ROLLKEEP_BUNDLE_ID ".ActivityManager")
