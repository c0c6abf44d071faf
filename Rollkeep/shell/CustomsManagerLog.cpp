/*
 * Defines the logging category that the models backup code writes to.
 */
#include "CustomsManagerLog.h"

Q_LOGGING_CATEGORY(lcCustomsManager, "Rollkeep.CustomsManager")
