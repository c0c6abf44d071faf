#pragma once

#include <QLoggingCategory>

// The models backup's log: "Rollkeep.CustomsManager".
Q_DECLARE_LOGGING_CATEGORY(lcCustomsManager)
