/*
 * Defines the logging category whose name filter rules can match.
 */
#include "MetadataLog.h"

Q_LOGGING_CATEGORY(lcAsyncMetadataManager, "ExifValues.AsyncMetadataManager")
