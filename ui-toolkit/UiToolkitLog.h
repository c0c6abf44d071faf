#pragma once

#include <QLoggingCategory>

// The view toolkit's loggers: "rollkeep-ui.ThumbnailImage" for the
// thumbnail view and its cache, "rollkeep-ui.PathControl" for the path
// control. Their debug lines are off unless logging rules turn them on
// (QT_LOGGING_RULES="rollkeep-ui.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcThumbnailImage)
Q_DECLARE_LOGGING_CATEGORY(lcPathControl)
