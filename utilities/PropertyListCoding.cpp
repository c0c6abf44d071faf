/*
 * Translates between property lists and JSON trees through libplist. Parsing lets the library read
 * the bytes and then copies its nodes recursively into JSON; serializing builds a node tree from
 * JSON and has the library write it as XML or binary. The two directions are not mirror images: a
 * date becomes ISO text and a UID a plain number, and these are written back as a string and an
 * integer.
 */
#include "PropertyListCoding.h"

#include <QDateTime>
#include <QTimeZone>

#include <plist/plist.h>

#include <limits>
#include <memory>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// plist_free releases a node with everything below it, so a Node may hold only the root of a tree,
// never an item already added to a container.
struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Copies the node and all below it, leaving ownership with the caller; `source` is used only to
// name the data in an error.
nlohmann::json toJson(plist_t node, const QString& source)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers are stored in two's complement.
        return static_cast<int64_t>(value);
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return value;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        char* text = nullptr;
        // The library hands out an allocated copy, which is freed once std::string has its own.
        // The data case below works the same way.
        plist_get_string_val(node, &text);
        std::string value = text ? text : "";
        free(text);
        return value;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        nlohmann::json::binary_t value(std::vector<std::uint8_t>(bytes, bytes + length));
        free(bytes);
        return nlohmann::json::binary(std::move(value));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Microseconds are cut to milliseconds: 60 seconds and 1500 microseconds add 60001 ms,
        // giving 2001-01-01T00:01:00.001Z. The product needs 64 bits, as 32 would overflow after
        // about 25 days.
        const QDateTime date = referenceDate().addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
        return date.toString(Qt::ISODateWithMs).toStdString();
    }
    case PLIST_ARRAY: {
        nlohmann::json array = nlohmann::json::array();
        // Walked in order: a long list is never searched for its n-th item.
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            // A null item marks the end. The items still belong to the array, so they are not
            // freed here.
            if (!item)
                break;
            array.push_back(toJson(item, source));
        }
        free(iterator);
        return array;
    }
    case PLIST_DICT: {
        nlohmann::json object = nlohmann::json::object();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!key)
                break;
            // The key is a copy this code must free, and that happens before the recursive call,
            // which can throw. The value still belongs to the dictionary.
            const std::string name = key;
            free(key);
            object[name] = toJson(value, source);
        }
        free(iterator);
        return object;
    }
    default:
        throw CodingError(source, QStringLiteral("the property list holds a value of an unknown kind"));
    }
}

// Returns a new tree that the caller must own: serialize puts the root in a Node, and the
// container cases hand each child to its parent.
plist_t fromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return plist_new_bool(value.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
        // The cast keeps the bit pattern: -1 goes in as 18446744073709551615, and the opposite
        // cast in toJson gives -1 again.
        return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
    // The largest number accepted is 9223372036854775807; one more would come back as
    // -9223372036854775808.
    case nlohmann::json::value_t::number_unsigned: {
        const uint64_t number = value.get<uint64_t>();
        // Larger values would read back as negative numbers.
        if (number > uint64_t(std::numeric_limits<int64_t>::max()))
            throw CodingError(QStringLiteral("property list"), QStringLiteral("an integer is too large"));
        return plist_new_uint(number);
    }
    case nlohmann::json::value_t::number_float:
        return plist_new_real(value.get<double>());
    case nlohmann::json::value_t::string:
        return plist_new_string(value.get_ref<const std::string&>().c_str());
    case nlohmann::json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case nlohmann::json::value_t::array: {
        // Held by a Node while it is filled, so an element that throws does not leak the part
        // built so far; release then passes it to the caller.
        Node array(plist_new_array());
        for (const nlohmann::json& element : value)
            plist_array_append_item(array.get(), fromJson(element));
        return array.release();
    }
    case nlohmann::json::value_t::object: {
        Node dictionary(plist_new_dict());
        for (const auto& [key, element] : value.items()) {
            // A null member counts as absent: with `a` 1 and `b` null, only `a` is written. A null
            // in an array reaches the throw at the end instead, as leaving it out would shift the
            // items after it.
            if (element.is_null())
                continue;
            plist_dict_set_item(dictionary.get(), key.c_str(), fromJson(element));
        }
        return dictionary.release();
    }
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        break;
    }
    throw CodingError(QStringLiteral("property list"),
                      QStringLiteral("a property list cannot hold an absent value outside a dictionary"));
}

} // namespace

namespace PropertyListCoding {

nlohmann::json parse(const QByteArray& bytes, const QString& source)
{
    plist_t root = nullptr;
    if (!bytes.isEmpty())
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    // The root stays null both for empty input and for bytes the library cannot read, so one check
    // covers both.
    if (!root)
        throw CodingError(source, QStringLiteral("the data is not a property list"));
    // Takes ownership before the conversion, so the tree is freed even when toJson throws.
    const Node owner(root);
    return toJson(root, source);
}

QByteArray serialize(const nlohmann::json& document, PropertyListFormat format)
{
    const Node root(fromJson(document));
    // The library allocates this buffer. QByteArray copies it by length, after which it goes back
    // through the free function that belongs to the chosen format.
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::xml) {
        plist_to_xml(root.get(), &bytes, &length);
        QByteArray result(bytes, length);
        plist_to_xml_free(bytes);
        return result;
    }
    plist_to_bin(root.get(), &bytes, &length);
    QByteArray result(bytes, length);
    plist_to_bin_free(bytes);
    return result;
}

} // namespace PropertyListCoding
