/*
 * Keeps images in a map from path to shared image and converts between that map and JSON: load
 * fills it from an exiftool reply, and exchangeDocument turns it back into a document to write.
 * Lookups by bare file name first find the full path and then work on that key. Images are shared,
 * not copied, so a change made through a pointer held elsewhere shows up here too.
 */
#include "LoadedImageTable.h"

#include "ExifTool.h"
#include "ExtraTagConstants.h"
#include "MetadataExchangeDocument.h"
#include "XmpSidecar.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

void LoadedImageTable::setImage(const QString& path, ImagePointer image)
{
    // Together with the null check in addImages this keeps null pointers out of the map, so loops
    // over it dereference without a check.
    if (image)
        m_images.insert(path, std::move(image));
    else
        m_images.remove(path);
}

std::optional<QString> LoadedImageTable::keyNamed(const QString& fileName) const
{
    // The map is sorted by path, so with "/one/a.jpg" and "/two/a.jpg" the name "a.jpg" finds
    // "/one/a.jpg".
    for (auto it = m_images.constBegin(); it != m_images.constEnd(); ++it) {
        if (QFileInfo(it.key()).fileName() == fileName)
            return it.key();
    }
    return std::nullopt;
}

LoadedImageTable::ImagePointer LoadedImageTable::imageNamed(const QString& fileName) const
{
    const auto key = keyNamed(fileName);
    return key ? m_images.value(*key) : ImagePointer();
}

void LoadedImageTable::setImageNamed(const QString& fileName, ImagePointer image)
{
    // The key is a copy, so it stays valid while setImage replaces or removes the entry.
    if (const auto key = keyNamed(fileName))
        setImage(*key, std::move(image));
}

void LoadedImageTable::addImages(const QList<ImagePointer>& images)
{
    for (const ImagePointer& image : images) {
        if (!image)
            continue;
        if (const auto path = image->sourceFile())
            m_images.insert(*path, image);
    }
}

void LoadedImageTable::makeEmptyMetadata(const QStringList& paths)
{
    for (const QString& path : paths)
        m_images.insert(path, ExifImage::fromUrl(path));
}

qsizetype LoadedImageTable::load(const QByteArray& reply)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    // With several files exiftool may follow the JSON with its summary
    // ("3 image files read").
    if (parseError.error == QJsonParseError::GarbageAtEnd)
        document = QJsonDocument::fromJson(reply.left(parseError.offset), &parseError);
    // Covers the first parse and the retry without the trailing text.
    if (parseError.error != QJsonParseError::NoError)
        throw ExiftoolJsonError(parseError.errorString());
    if (!document.isArray())
        return 0;
    const QVariantList objects = document.toVariant().toList();
    // All elements are checked before the first insert, so a mixed list leaves the table as it
    // was.
    for (const QVariant& object : objects) {
        if (object.metaType() != QMetaType::fromType<QVariantMap>())
            return 0;
    }
    qsizetype count = 0;
    for (const QVariant& object : objects) {
        const QVariantMap table = object.toMap();
        const QVariant source = table.value(Extra::SourceFile.name());
        if (source.metaType() != QMetaType::fromType<QString>())
            continue;
        // Keys become absolute and clean: "/scans/x/../a.jpg" is stored as "/scans/a.jpg". A
        // relative path is resolved against the current directory.
        m_images.insert(QDir::cleanPath(QFileInfo(source.toString()).absoluteFilePath()), std::make_shared<ExifImage>(table));
        ++count;
    }
    return count;
}

std::optional<QByteArray> LoadedImageTable::exchangeDocument(bool forXMP)
{
    if (forXMP) {
        // Only the source inside each image moves; the map keys keep the image paths. The move
        // comes before the JSON check below, so it stays even when that check returns nothing.
        for (const ImagePointer& image : std::as_const(m_images)) {
            QVariant& source = image->metadata()[Extra::SourceFile.name()];
            if (source.metaType() == QMetaType::fromType<QUrl>() && source.toUrl().isLocalFile())
                source = QVariant::fromValue(QUrl::fromLocalFile(XmpSidecar::pathFor(source.toUrl().toLocalFile())));
        }
    }
    QList<QVariantMap> tables;
    for (const ImagePointer& image : std::as_const(m_images)) {
        const QVariantMap table = image->jsonMetadata();
        for (const QVariant& value : table) {
            if (!ExifImage::isJsonValue(value))
                return std::nullopt;
        }
        tables.append(table);
    }
    return MetadataExchangeDocument::encodeTables(tables);
}
