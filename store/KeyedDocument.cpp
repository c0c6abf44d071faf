/*
 * Reads typed fields from a JSON document and carries whole documents to XML property lists and
 * back. The field readers find their key through optionalValue, directly or by way of another
 * reader, so a missing key and a null mean the same to them. An optional reader gives nothing for
 * such a key but still throws on a value of the wrong type; a required one throws in both cases.
 * Toward a property list, toNode builds the tree that is then printed; on the way back, fromNode
 * walks the parsed tree.
 */
#include "KeyedDocument.h"

#include "StoreDate.h"
#include "StoreError.h"

#include <plist/plist++.h>

#include <memory>

namespace KeyedDocument {

namespace {

// Being noreturn lets the readers end in this call without a return value after it.
[[noreturn]] void fail(const char* key, const char* expected)
{
    throw StoreError::decoding(
        QStringLiteral("The key %1 is missing or holds no %2.").arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

} // namespace

const Json* optionalValue(const Json& document, const char* key)
{
    // Without this check a list or a bare value would look like an object that lacks the key,
    // since find reports the end for those as well.
    if (!document.is_object())
        throw StoreError::decoding(QStringLiteral("A keyed document is not an object."));
    const auto found = document.find(key);
    if (found == document.end() || found->is_null())
        return nullptr;
    // Points into the document, so it is good only while the document lives and is not changed.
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
    // True for unsigned numbers as well, which the library keeps as a kind of their own.
    if (value->is_number_integer())
        return value->get<qint64>();
    // A whole number written with a fraction part is still an integer.
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // The cast drops the fraction, so only whole numbers survive the comparison: 3.0 becomes 3
        // and matches, while 3.5 also becomes 3, differs, and falls through to the failure.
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
    // Integers pass too: a stored 5 is read as 5.0.
    if (!value->is_number())
        fail(key, "number");
    return value->get<double>();
}

bool requiredBool(const Json& document, const char* key)
{
    const Json* value = optionalValue(document, key);
    // Nothing is converted: the number 1 or the text "true" fails just as a missing key does.
    if (!value || !value->is_boolean())
        fail(key, "Boolean");
    return value->get<bool>();
}

std::optional<QDateTime> optionalDate(const Json& document, const char* key)
{
    const std::optional<QString> value = optionalText(document, key);
    if (!value)
        return std::nullopt;
    // Text that is there but cannot be read as a date is an error, not an absent date.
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

void putOptional(Json& document, const char* key, const std::optional<QString>& value)
{
    // Without a value the document is left untouched: a new one simply lacks the key, which
    // optionalText reads back as no value, and a key set earlier keeps its old value.
    if (value)
        document[key] = text(*value);
}

void putOptional(Json& document, const char* key, const std::optional<QDateTime>& value)
{
    if (value)
        document[key] = text(StoreDate::toDocumentText(*value));
}

namespace {

std::unique_ptr<PList::Node> toNode(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        auto dictionary = std::make_unique<PList::Dictionary>();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A property list has no null. Leaving the key out loses nothing for the readers
            // above, which take a missing key for a null.
            if (it->is_null())
                continue;
            const auto node = toNode(*it);
            // The node made here is freed at the end of each turn, so this relies on Set storing a
            // copy of its own, as Append does for lists below.
            dictionary->Set(it.key(), node.get());
        }
        return dictionary;
    }
    case Json::value_t::array: {
        auto array = std::make_unique<PList::Array>();
        for (const Json& element : value) {
            // Later elements move up: [1, null, 2] is written as a list of two.
            if (element.is_null())
                continue;
            const auto node = toNode(element);
            array->Append(node.get());
        }
        return array;
    }
    case Json::value_t::string:
        return std::make_unique<PList::String>(value.get<std::string>());
    case Json::value_t::boolean:
        return std::make_unique<PList::Boolean>(value.get<bool>());
    case Json::value_t::number_integer:
        // Negative numbers travel as their two's complement and read back.
        return std::make_unique<PList::Integer>(uint64_t(value.get<int64_t>()));
    case Json::value_t::number_unsigned:
        return std::make_unique<PList::Integer>(value.get<uint64_t>());
    case Json::value_t::number_float:
        return std::make_unique<PList::Real>(value.get<double>());
    default:
        // A null reaches this only as the whole document, since the loops above skip the nested
        // ones.
        throw StoreError::decoding(QStringLiteral("A keyed document holds a value a property list cannot."));
    }
}

Json fromNode(const PList::Node* node)
{
    switch (node->GetType()) {
    case PLIST_DICT: {
        Json object = Json::object();
        const auto* dictionary = static_cast<const PList::Dictionary*>(node);
        for (auto it = dictionary->Begin(); it != dictionary->End(); ++it)
            object[it->first] = fromNode(it->second);
        return object;
    }
    case PLIST_ARRAY: {
        Json array = Json::array();
        // The cast serves the list's non-const access; nothing in the list is changed.
        auto* list = const_cast<PList::Array*>(static_cast<const PList::Array*>(node));
        for (unsigned i = 0; i < list->GetSize(); ++i)
            array.push_back(fromNode((*list)[i]));
        return array;
    }
    case PLIST_STRING:
        return static_cast<const PList::String*>(node)->GetValue();
    case PLIST_BOOLEAN:
        return static_cast<const PList::Boolean*>(node)->GetValue();
    case PLIST_UINT:
        // Undoes the conversion in toNode: -1 was written as 18446744073709551615 and becomes -1
        // again here.
        return int64_t(static_cast<const PList::Integer*>(node)->GetValue());
    case PLIST_REAL:
        return static_cast<const PList::Real*>(node)->GetValue();
    default:
        // Native property list dates and raw data end here. Dates stored with putOptional are
        // plain strings and do not.
        throw StoreError::decoding(QStringLiteral("A property list holds a value no record field takes."));
    }
}

} // namespace

std::string toPropertyList(const Json& document)
{
    const auto node = toNode(document);
    // Only dictionaries and lists are structures, which can be printed as a document; a bare text
    // or number gives null here and is refused.
    if (auto* structure = dynamic_cast<PList::Structure*>(node.get()))
        return structure->ToXml();
    throw StoreError::decoding(QStringLiteral("Only a keyed document or a list is written as a property list."));
}

Json fromPropertyList(const std::string& xml)
{
    // FromXml hands over a new tree, which the unique_ptr frees even when fromNode throws.
    std::unique_ptr<PList::Structure> structure(PList::Structure::FromXml(xml));
    if (!structure)
        throw StoreError::decoding(QStringLiteral("The text is no XML property list."));
    return fromNode(structure.get());
}

} // namespace KeyedDocument
