/*
 * Lists the content types an export offers, in order of preference.
 */
#include "CustomsManagerBox.h"

QList<BackupContentType> CustomsManager::Box::exportedContentTypes()
{
    return {BackupContentType::propertyList, BackupContentType::json};
}
