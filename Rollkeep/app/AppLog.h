#pragma once

#include <QLoggingCategory>

// The application's start-up log: "<bundle id>.RollkeepApp".
Q_DECLARE_LOGGING_CATEGORY(lcRollkeepApp)
