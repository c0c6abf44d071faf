/*
 * Tells which of two encodings a models backup file has, and gives each its suffix and dialog
 * filter.
 */
#include "BackupContentType.h"

#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace BackupContentTypes {

BackupContentType ofFile(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Types derived from JSON count as JSON too; an unrecognised file becomes a property list.
    return type.inherits(u"application/json"_s) ? BackupContentType::json : BackupContentType::propertyList;
}

QString fileSuffix(BackupContentType type)
{
    return type == BackupContentType::json ? u"json"_s : u"plist"_s;
}

QString nameFilter(BackupContentType type)
{
    return type == BackupContentType::json ? u"JSON (*.json)"_s : u"Property List (*.plist)"_s;
}

} // namespace BackupContentTypes
