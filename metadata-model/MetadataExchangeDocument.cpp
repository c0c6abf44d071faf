/*
 * Turns metadata records or plain tables into the bytes of a JSON document. Each record writes
 * itself into a fresh encoder, after which its removal entries can be filtered for that image;
 * tables instead pass through a recursive conversion of their stored values. Both routes build the
 * document in memory and finish in the same dump step, so an error on the way yields no bytes at
 * all.
 */
#include "MetadataExchangeDocument.h"

#include "MetadataCodingError.h"
#include "MetadataValueCoding.h"
#include "RemovedTags.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray dump(const nlohmann::json& document)
{
    // Indented, one member per line, UTF-8 kept as it is. nlohmann never
    // escapes "/" and sorts object keys in byte order.
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + '\n';
    // The strict handler makes nlohmann throw on text that is not valid UTF-8 instead of replacing
    // or dropping the bad bytes.
    return QByteArray::fromStdString(text);
}

nlohmann::json toJson(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(value.toLongLong());
    // Unsigned kinds have their own branch because a value above 2^63 - 1 would turn negative in
    // the signed one.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
        // Shares the number rule of the records: 50.0 comes out as 50, and a NaN or infinity
        // throws.
        return MetadataValueCoding<double>::encode(value.toDouble());
    case QMetaType::QVariantList: {
        nlohmann::json list = nlohmann::json::array();
        for (const QVariant& element : value.toList())
            list.push_back(toJson(element));
        return list;
    }
    case QMetaType::QVariantMap: {
        nlohmann::json object = nlohmann::json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object[it.key().toStdString()] = toJson(it.value());
        return object;
    }
    // Dates and URLs end here, and so does a QStringList, whose type id differs from that of a
    // QVariantList. Tables must therefore be in JSON form beforehand.
    default:
        throw MetadataEncodingError(u"A value of type %1 cannot be written as JSON."_s.arg(
            QString::fromLatin1(value.metaType().name())));
    }
}

} // namespace

QByteArray MetadataExchangeDocument::encode(const QList<const MetadataImage*>& records)
{
    // The null filter becomes an empty std::function, which skips the filtering and keeps every
    // removal.
    return encode(records, nullptr);
}

QByteArray MetadataExchangeDocument::encode(const QList<const MetadataImage*>& records, const RemovalFilter& mayHold)
{
    nlohmann::json document = nlohmann::json::array();
    for (qsizetype index = 0; index < records.size(); ++index) {
        MetadataEncoder encoder;
        records[index]->encode(encoder);
        nlohmann::json object = encoder.takeObject();
        if (mayHold) {
            for (auto member = object.begin(); member != object.end();) {
                const bool moot = member->is_string() && *member == RemovedTags::removalValue
                    && !mayHold(index, QString::fromStdString(member.key()));
                // Erasing invalidates the iterator, so the next position has to come from erase
                // itself.
                member = moot ? object.erase(member) : std::next(member);
            }
        }
        document.push_back(std::move(object));
    }
    return dump(document);
}

QByteArray MetadataExchangeDocument::encodeTables(const QList<QVariantMap>& tables)
{
    nlohmann::json document = nlohmann::json::array();
    for (const QVariantMap& table : tables)
        document.push_back(toJson(table));
    return dump(document);
}

QByteArray MetadataExchangeDocument::encodeObject(const QVariantMap& table)
{
    return dump(toJson(table));
}
