#pragma once

#include <QLoggingCategory>

// The application's start-up log: "<bundle id>.RollkeepApp".
Q_DECLARE_LOGGING_CATEGORY(lcRollkeepApp)
// Claiming the catalogue and handing over to its running instance.
Q_DECLARE_LOGGING_CATEGORY(lcCatalogueInstance)
