/*
 * Defines the two logging categories, under names starting with “ExifValues”.
 */
#include "ExiftoolBridgeLog.h"

Q_LOGGING_CATEGORY(lcAsyncExiftool, "ExifValues.AsyncExiftool")
Q_LOGGING_CATEGORY(lcExifTool, "ExifValues.ExifTool")
