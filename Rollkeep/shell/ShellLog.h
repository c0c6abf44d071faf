#pragma once

#include <QLoggingCategory>

// The activity manager's log: "<bundle id>.ActivityManager".
Q_DECLARE_LOGGING_CATEGORY(lcActivityManager)
