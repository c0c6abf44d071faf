#pragma once

#include <QLoggingCategory>

// The view toolkit's loggers: "qb-ui-extensions.ThumbnailImage" for the
// thumbnail view and its cache, "qb-ui-extensions.PathControl" for the path
// control. Their debug lines are off unless logging rules turn them on
// (QT_LOGGING_RULES="qb-ui-extensions.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcThumbnailImage)
Q_DECLARE_LOGGING_CATEGORY(lcPathControl)
