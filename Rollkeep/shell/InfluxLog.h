#pragma once

#include <QLoggingCategory>

// The usage metrics' log: "<bundle id>.InfluxLogger".
Q_DECLARE_LOGGING_CATEGORY(lcInfluxLogger)
