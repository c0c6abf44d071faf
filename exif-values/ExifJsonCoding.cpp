/*
 * Checked reads from parsed JSON for the EXIF value decoders. Each function tests the stored type
 * before reading and throws ExifDecodingError on a mismatch, so nothing is converted silently.
 */
#include "ExifJsonCoding.h"

#include "ExifDecodingError.h"

#include <limits>

namespace {

[[noreturn]] void throwMismatch(const nlohmann::json& value, QStringView expected, QStringView what)
{
    throw ExifDecodingError(ExifDecodingError::Kind::typeMismatch,
        QStringLiteral("Expected %1 for %2 but found %3.")
            .arg(expected, what, QString::fromUtf8(value.type_name())));
}

} // namespace

namespace ExifJsonCoding {

const nlohmann::json& requireKey(const nlohmann::json& object, const char* key, QStringView typeName)
{
    // Tested first because find() on a non-object also returns end(), which would be reported as a
    // missing key.
    if (!object.is_object())
        throwMismatch(object, u"an object", typeName);
    const auto found = object.find(key);
    if (found == object.end()) {
        throw ExifDecodingError(ExifDecodingError::Kind::keyNotFound,
            QStringLiteral("No value for the key \"%1\" of %2.").arg(QString::fromUtf8(key), typeName));
    }
    // The reference points into the caller's document and lives no longer than it. A key holding
    // null counts as present.
    return *found;
}

QString requireString(const nlohmann::json& value, QStringView what)
{
    if (!value.is_string())
        throwMismatch(value, u"a text", what);
    return QString::fromStdString(value.get<std::string>());
}

bool requireBool(const nlohmann::json& value, QStringView what)
{
    if (!value.is_boolean())
        throwMismatch(value, u"a Boolean", what);
    return value.get<bool>();
}

qint64 requireInteger(const nlohmann::json& value, QStringView what)
{
    // The library keeps parsed non-negative integers as unsigned, and is_number_integer() is true
    // for both kinds, so this branch takes only signed storage, such as -1.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    // Larger values would not fit qint64, so they fall through to the mismatch, as does a float
    // such as 2.0.
    if (value.is_number_unsigned()
        && value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value.get<std::uint64_t>());
    throwMismatch(value, u"an integer", what);
}

} // namespace ExifJsonCoding
