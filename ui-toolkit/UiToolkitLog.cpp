/*
 * Defines both categories once, each with info as default threshold.
 */
#include "UiToolkitLog.h"

Q_LOGGING_CATEGORY(lcThumbnailImage, "rollkeep-ui.ThumbnailImage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPathControl, "rollkeep-ui.PathControl", QtInfoMsg)
