#include "UiToolkitLog.h"

Q_LOGGING_CATEGORY(lcThumbnailImage, "qb-ui-extensions.ThumbnailImage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPathControl, "qb-ui-extensions.PathControl", QtInfoMsg)
