#include "JsonCoding.h"

namespace JsonCoding {

nlohmann::json parse(const QByteArray& bytes, const QString& source)
{
    try {
        return nlohmann::json::parse(bytes.cbegin(), bytes.cend());
    } catch (const nlohmann::json::exception& error) {
        throw CodingError(source, QString::fromUtf8(error.what()));
    }
}

QByteArray serialize(const nlohmann::json& document, int indent)
{
    // Invalid UTF-8 in a text is replaced rather than failing the whole write.
    const std::string text = document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace JsonCoding
