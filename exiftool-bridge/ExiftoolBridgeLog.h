#pragma once

#include <QLoggingCategory>

// The exiftool process layer logs under the subsystem of the metadata library.
Q_DECLARE_LOGGING_CATEGORY(lcAsyncExiftool)
Q_DECLARE_LOGGING_CATEGORY(lcExifTool)
