/*
 * Keeps metadata as a map from tag name to QVariant and gives typed views of it. Readers look a
 * key up and then go by the stored metatype, so a missing key and an unsuitable type both come
 * back empty. A date may be held as QDateTime or EXIF text and a path as URL or string;
 * jsonMetadata() writes the text forms, which pathValue() and dateValue() also read.
 */
#include "ExifImage.h"

#include "ExifDateFormat.h"
#include "ExtraTagConstants.h"

using namespace Qt::Literals::StringLiterals;

ExifImage::ExifImage(QVariantMap metadata)
    : m_metadata(std::move(metadata))
{
}

std::shared_ptr<ExifImage> ExifImage::fromUrl(const QString& path)
{
    auto image = std::make_shared<ExifImage>();
    image->m_metadata.insert(Extra::SourceFile.name(), QVariant::fromValue(QUrl::fromLocalFile(path)));
    return image;
}

std::optional<QVariant> ExifImage::rawValue(const QString& key) const
{
    const auto found = m_metadata.constFind(key);
    if (found == m_metadata.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> ExifImage::sourceFile() const
{
    const auto stored = rawValue(Extra::SourceFile.name());
    return stored ? pathValue(*stored) : std::nullopt;
}

QStringList ExifImage::value(const ExifTag<QStringList>& tag) const
{
    const auto stored = rawValue(tag.name());
    if (!stored)
        return {};
    if (auto list = convert<QStringList>(*stored))
        return *list;
    // A single text is taken as a joined list: "a, b" gives two entries, "a,b" stays one, and an
    // empty text gives one empty entry.
    if (stored->metaType() == QMetaType::fromType<QString>())
        return stored->toString().split(u", "_s);
    return {};
}

void ExifImage::merge(const QVariantMap& other, bool useNewValue)
{
    for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
        // A key already present counts as taken even when its value is null. Keys that `other`
        // lacks are kept either way.
        if (useNewValue || !m_metadata.contains(it.key()))
            m_metadata.insert(it.key(), it.value());
    }
}

QVariantMap ExifImage::jsonMetadata() const
{
    QVariantMap result;
    for (auto it = m_metadata.constBegin(); it != m_metadata.constEnd(); ++it) {
        const QVariant& value = it.value();
        // Only top-level values are converted: a date inside a list or map passes through as it
        // is, as does a URL that is not a local file.
        const QMetaType type = value.metaType();
        if (type == QMetaType::fromType<QDateTime>())
            result.insert(it.key(), ExifDateFormat::text(value.toDateTime()));
        else if (type == QMetaType::fromType<QUrl>() && value.toUrl().isLocalFile())
            result.insert(it.key(), value.toUrl().toLocalFile());
        else if (type.flags().testFlag(QMetaType::IsEnumeration))
            result.insert(it.key(), value.toLongLong());
        else
            result.insert(it.key(), value);
    }
    return result;
}

// Goes by exact metatype, down through nested lists and maps; empty ones pass. A QStringList or a
// float is refused, being a type of its own.
bool ExifImage::isJsonValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList()) {
            if (!isJsonValue(element))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
        for (const QVariant& element : value.toMap()) {
            if (!isJsonValue(element))
                return false;
        }
        return true;
    default:
        return false;
    }
}

std::optional<QString> ExifImage::pathValue(const QVariant& stored)
{
    if (stored.metaType() == QMetaType::fromType<QUrl>() && stored.toUrl().isLocalFile())
        return stored.toUrl().toLocalFile();
    if (stored.metaType() == QMetaType::fromType<QString>())
        return stored.toString();
    return std::nullopt;
}

std::optional<QDateTime> ExifImage::dateValue(const QVariant& stored)
{
    if (stored.metaType() == QMetaType::fromType<QDateTime>())
        return stored.toDateTime();
    // Text that does not parse gives nothing, and parsed text comes back in UTC, while a stored
    // QDateTime above keeps its own zone.
    if (stored.metaType() == QMetaType::fromType<QString>())
        return ExifDateFormat::parse(stored.toString());
    return std::nullopt;
}

std::optional<double> ExifImage::number(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}
