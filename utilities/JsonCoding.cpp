#include "JsonCoding.h"

CodingError::CodingError(QString source, QString reason) : m_source(std::move(source)), m_reason(std::move(reason)) { }

QString CodingError::description() const
{
    return QStringLiteral("\u201C%1\u201D could not be read or written as a document: %2").arg(m_source, m_reason);
}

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
