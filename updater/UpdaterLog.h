#pragma once

#include <QLoggingCategory>

// The updater's log: "<bundle id>.SoftwareUpdater".
Q_DECLARE_LOGGING_CATEGORY(lcSoftwareUpdater)
