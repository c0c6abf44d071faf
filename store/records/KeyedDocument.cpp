/*
 * Typed reading and writing of single keys in a JSON document. The readers build on optionalValue,
 * which treats a missing key and a null alike; the optional readers then check the type, and most
 * required ones call their optional counterpart and fail when it gives nothing. Wrong types
 * therefore throw even for optional keys.
 */
#include "KeyedDocument.h"

#include "StoreDate.h"
#include "StoreError.h"

#include "PropertyListCoding.h"

namespace KeyedDocument {

namespace {

// Never returns, which lets the readers end in a call to it without a return statement. One
// message covers both a missing key and a wrong type, as in "The key aperture is missing or holds
// no number."
[[noreturn]] void fail(const char* key, const char* expected)
{
    throw StoreError::decoding(
        QStringLiteral("The key %1 is missing or holds no %2.").arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

} // namespace

// The pointer refers into `document`, so it is valid only while the document lives and that value
// is not removed.
const Json* optionalValue(const Json& document, const char* key)
{
    if (!document.is_object())
        throw StoreError::decoding(QStringLiteral("A keyed document is not an object."));
    const auto found = document.find(key);
    if (found == document.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::string text(const QString& value)
{
    return value.toStdString();
}

QString requiredText(const Json& document, const char* key)
{
    if (auto value = optionalText(document, key))
        return *value;
    fail(key, "text");
}

std::optional<QString> optionalText(const Json& document, const char* key)
{
    const Json* value = optionalValue(document, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "text");
    return QString::fromStdString(value->get<std::string>());
}

qint64 requiredInteger(const Json& document, const char* key)
{
    if (auto value = optionalInteger(document, key))
        return *value;
    fail(key, "integer");
}

std::optional<qint64> optionalInteger(const Json& document, const char* key)
{
    const Json* value = optionalValue(document, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    // A whole number written with a fraction part is still an integer.
    if (value->is_number_float()) {
        // The round trip through qint64 drops the fraction: 3.0 comes back equal and is read as 3,
        // while 2.5 becomes 2, differs and fails.
        const double number = value->get<double>();
        if (number == double(qint64(number)))
            return qint64(number);
    }
    fail(key, "integer");
}

double requiredDouble(const Json& document, const char* key)
{
    if (auto value = optionalDouble(document, key))
        return *value;
    fail(key, "number");
}

std::optional<double> optionalDouble(const Json& document, const char* key)
{
    const Json* value = optionalValue(document, key);
    if (!value)
        return std::nullopt;
    // Integers pass too, so 50 reads as 50.0.
    if (!value->is_number())
        fail(key, "number");
    return value->get<double>();
}

bool requiredBool(const Json& document, const char* key)
{
    const Json* value = optionalValue(document, key);
    if (!value || !value->is_boolean())
        fail(key, "Boolean");
    return value->get<bool>();
}

std::optional<QDateTime> optionalDate(const Json& document, const char* key)
{
    const std::optional<QString> value = optionalText(document, key);
    if (!value)
        return std::nullopt;
    // Text that is present but does not parse as a date throws instead of reading as absent.
    if (auto date = StoreDate::fromDocumentText(*value))
        return date;
    fail(key, "date");
}

const Json& requiredObject(const Json& document, const char* key)
{
    const Json* value = optionalValue(document, key);
    if (!value || !value->is_object())
        fail(key, "keyed document");
    return *value;
}

// QString and QDateTime need their own overloads because the JSON library has no built-in
// conversion for them; both are stored as UTF-8 text.
void putOptional(Json& document, const char* key, const std::optional<QString>& value)
{
    if (value)
        document[key] = text(*value);
}

void putOptional(Json& document, const char* key, const std::optional<QDateTime>& value)
{
    if (value)
        document[key] = text(StoreDate::toDocumentText(*value));
}

std::string toPropertyList(const Json& document)
{
    return PropertyListCoding::serialize(document, PropertyListFormat::xml).toStdString();
}

Json fromPropertyList(const std::string& xml)
{
    return PropertyListCoding::parse(QByteArray::fromStdString(xml), QStringLiteral("property list"));
}

} // namespace KeyedDocument
