#pragma once

#include <QLoggingCategory>

// The photo importer's log: "<bundle id>.PhotoImporterViewModifier".
Q_DECLARE_LOGGING_CATEGORY(lcPhotoImporter)
