/*
 * Defines the category that the header only declares, exactly once.
 */
#include "PhotoImporterLog.h"

Q_LOGGING_CATEGORY(lcPhotoImporter, ROLLKEEP_BUNDLE_ID ".PhotoImporterViewModifier")
