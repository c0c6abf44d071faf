/*
 * Holds the paths and tag values of one batch and supplies what the base class leaves open: the
 * JSON object and the exiftool arguments. writeJSON has to run before a write command, which only
 * names the exchange file.
 */
#include "MetadataBatchWriter.h"

#include "ExchangeFile.h"
#include "ExiftoolCommand.h"
#include "MetadataExchangeDocument.h"

namespace {

// Recurses through containers. The order of the branches matters: bool is also an integral type
// and QString also has a value_type, so both must be caught first. A quint16 of 200 becomes a
// qint64 of 200.
template<typename T>
QVariant plainValue(const T& value)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, double> || std::is_same_v<T, bool>)
        return value;
    else if constexpr (std::is_integral_v<T>)
        return QVariant::fromValue(static_cast<qint64>(value));
    else if constexpr (requires { typename T::value_type; }) {
        QVariantList list;
        for (const auto& element : value)
            list.append(plainValue(element));
        return list;
    } else
        // Kept as it is, so that encoding refuses it.
        return QVariant::fromValue(value);
}

} // namespace

MetadataBatchWriter::MetadataBatchWriter(QStringList directory, QList<MetadataValueBox> tags)
    : m_urls(std::move(directory))
    , m_tags(std::move(tags))
{
}

void MetadataBatchWriter::addImages(const QList<std::shared_ptr<ExifImage>>& images)
{
    for (const auto& image : images) {
        if (image) {
            if (const auto path = image->sourceFile())
                m_urls.append(*path);
        }
    }
}

void MetadataBatchWriter::writeJSON(const QString& location, bool)
{
    QVariantMap object;
    for (const MetadataValueBox& box : m_tags)
        object.insert(box.tag(), std::visit([](const auto& value) { return plainValue(value); }, box.value()));
    // The object is encoded before ExchangeFile::write is entered, so a refused value leaves an
    // earlier file untouched.
    ExchangeFile::write(location, MetadataExchangeDocument::encodeObject(object));
}

QStringList MetadataBatchWriter::writeArguments(const QString& jsonLocation) const
{
    return ExiftoolCommand::batchWrite(jsonLocation, m_urls).arguments;
}

QStringList MetadataBatchWriter::writeXMPArguments(const QString& jsonLocation) const
{
    return ExiftoolCommand::writeXmp(jsonLocation, m_urls).arguments;
}
