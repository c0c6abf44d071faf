/*
 * Defines the updater's logging category; ROLLKEEP_BUNDLE_ID must be a string literal for the name
 * to join.
 */
#include "UpdaterLog.h"

Q_LOGGING_CATEGORY(lcSoftwareUpdater, ROLLKEEP_BUNDLE_ID ".SoftwareUpdater")
