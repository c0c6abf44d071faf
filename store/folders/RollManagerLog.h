#pragma once

#include <QLoggingCategory>

// The roll manager's log: "<bundle id>.RollManager".
Q_DECLARE_LOGGING_CATEGORY(lcRollManager)
