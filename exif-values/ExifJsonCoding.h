#pragma once

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

// Checked reading of keyed JSON documents for the value types of this
// library: every mismatch becomes an ExifDecodingError naming what was read.
namespace ExifJsonCoding {

// The value under key; the document must be an object holding it.
const nlohmann::json& requireKey(const nlohmann::json& object, const char* key, QStringView typeName);
QString requireString(const nlohmann::json& value, QStringView what);
bool requireBool(const nlohmann::json& value, QStringView what);
qint64 requireInteger(const nlohmann::json& value, QStringView what);

} // namespace ExifJsonCoding
