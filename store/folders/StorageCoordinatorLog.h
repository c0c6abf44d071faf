#pragma once

#include <QLoggingCategory>

// The folder watchers' log: "RollkeepCore.StorageCoordinator".
Q_DECLARE_LOGGING_CATEGORY(lcStorageCoordinator)
