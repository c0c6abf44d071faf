#pragma once

#include "CustomsManager.h"

#include <QList>

// A backup offered for export: its document in each exported content type,
// the property list first, then JSON.
struct CustomsManager::Box {
    const CustomsManager data;

    static QList<BackupContentType> exportedContentTypes();
    // The document in that type. Throws CodingError.
    QByteArray representation(BackupContentType type) const { return data.data(type); }
};
