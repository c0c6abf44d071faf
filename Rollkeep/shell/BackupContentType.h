#pragma once

#include <QString>

// The two encodings of a models backup file.
enum class BackupContentType { propertyList, json };

namespace BackupContentTypes {

// The type the system gives the file (by its name, then its content): JSON
// for a JSON file, else a property list.
BackupContentType ofFile(const QString& path);
// "plist" or "json".
QString fileSuffix(BackupContentType type);
// The file dialog's name filter of the type.
QString nameFilter(BackupContentType type);

} // namespace BackupContentTypes
