#pragma once

#include "BackupContentType.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// The bytes of a models backup file and their parse into a keyed-document
// tree, refusing what no backup looks like before a parser sees it: files
// over maximumSize, nesting deeper than maximumDepth, binary property lists
// and XML with an internal document type. Every failure throws
// ModelsBackupError naming `source`.
namespace BackupDocument {

// A backup of several thousand models is a few megabytes.
inline constexpr qint64 maximumSize = 16 * 1024 * 1024;
// A backup nests four deep: document, list, record, value.
inline constexpr int maximumDepth = 8;

QByteArray readFile(const QString& path);
nlohmann::json parse(const QByteArray& bytes, BackupContentType type, const QString& source);

} // namespace BackupDocument
