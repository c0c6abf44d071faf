#include "AsyncMetadataManager.h"

#include "ExifTool.h"
#include "ExiftoolCommand.h"
#include "ExtraTagConstants.h"
#include "FileUtilities.h"
#include "MetadataExchangeDocument.h"
#include "MetadataLog.h"
#include "XmpSidecar.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Creates the file's folder with its parents, then replaces the file in one
// step, so a reader never sees half a document and a failed write keeps the
// old one.
void writeDocument(const QString& target, const QByteArray& bytes)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileAccessError(folder, u"The folder cannot be created."_s);
    FileUtilities::writeWholeFile(target, bytes);
}

} // namespace

AsyncMetadataManager::AsyncMetadataManager(std::optional<QString> configLocation, bool overwriteOriginal,
                                           std::optional<QString> exiftoolLocation)
    : m_exiftool(std::make_unique<AsyncExiftool>(exiftoolLocation, configLocation))
    , m_overwriteOriginal(overwriteOriginal)
    , m_executor(u"AsyncMetadataManager"_s)
{
}

AsyncMetadataManager::~AsyncMetadataManager() = default;

QFuture<bool> AsyncMetadataManager::overwriteOriginal()
{
    return m_executor.run([this] { return m_overwriteOriginal; });
}

QFuture<void> AsyncMetadataManager::setOverwriteOriginal(bool overwrite)
{
    return m_executor.run([this, overwrite] { m_overwriteOriginal = overwrite; });
}

QFuture<QStringList> AsyncMetadataManager::urls()
{
    return m_executor.run([this] { return QStringList(m_loadedImages.keys()); });
}

QFuture<QList<AsyncMetadataManager::ImagePointer>> AsyncMetadataManager::images()
{
    return m_executor.run([this] { return m_loadedImages.values(); });
}

QFuture<AsyncMetadataManager::ImagePointer> AsyncMetadataManager::image(const QString& path)
{
    return m_executor.run([this, path] { return m_loadedImages.value(path); });
}

QFuture<void> AsyncMetadataManager::setImage(const QString& path, ImagePointer image)
{
    return m_executor.run([this, path, image] {
        if (image)
            m_loadedImages.insert(path, image);
        else
            m_loadedImages.remove(path);
    });
}

std::optional<QString> AsyncMetadataManager::keyNamed(const QString& fileName) const
{
    for (auto it = m_loadedImages.constBegin(); it != m_loadedImages.constEnd(); ++it) {
        if (QFileInfo(it.key()).fileName() == fileName)
            return it.key();
    }
    return std::nullopt;
}

QFuture<AsyncMetadataManager::ImagePointer> AsyncMetadataManager::imageNamed(const QString& fileName)
{
    return m_executor.run([this, fileName] {
        const auto key = keyNamed(fileName);
        return key ? m_loadedImages.value(*key) : ImagePointer();
    });
}

QFuture<void> AsyncMetadataManager::setImageNamed(const QString& fileName, ImagePointer image)
{
    return m_executor.run([this, fileName, image] {
        const auto key = keyNamed(fileName);
        if (!key)
            return;
        if (image)
            m_loadedImages.insert(*key, image);
        else
            m_loadedImages.remove(*key);
    });
}

QFuture<void> AsyncMetadataManager::addImages(const QList<ImagePointer>& images)
{
    return m_executor.run([this, images] {
        for (const ImagePointer& image : images) {
            if (!image)
                continue;
            if (const auto path = image->sourceFile())
                m_loadedImages.insert(*path, image);
        }
    });
}

QFuture<void> AsyncMetadataManager::removeAllImages()
{
    return m_executor.run([this] { m_loadedImages.clear(); });
}

QFuture<void> AsyncMetadataManager::makeEmptyMetadata(const QStringList& paths)
{
    return m_executor.run([this, paths] {
        for (const QString& path : paths)
            m_loadedImages.insert(path, ExifImage::fromUrl(path));
    });
}

QFuture<void> AsyncMetadataManager::read(const QStringList& tagKeys, const QStringList& paths)
{
    return m_executor.run([this, tagKeys, paths] {
        const QByteArray reply = awaitFuture(m_exiftool->sendCommand(ExiftoolCommand::read(tagKeys, paths), false));
        QJsonParseError parseError;
        QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
        // With several files exiftool follows the JSON with its summary
        // ("3 image files read"), which the kept reply holds too.
        if (parseError.error == QJsonParseError::GarbageAtEnd)
            document = QJsonDocument::fromJson(reply.left(parseError.offset), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw ExiftoolJsonError(parseError.errorString());
        // Any shape other than a list of objects loads nothing.
        if (!document.isArray())
            return;
        const QVariantList objects = document.toVariant().toList();
        for (const QVariant& object : objects) {
            if (object.metaType() != QMetaType::fromType<QVariantMap>())
                return;
        }
        for (const QVariant& object : objects) {
            const QVariantMap table = object.toMap();
            const QVariant source = table.value(Extra::SourceFile.name());
            if (source.metaType() != QMetaType::fromType<QString>())
                continue;
            m_loadedImages.insert(QDir::cleanPath(QFileInfo(source.toString()).absoluteFilePath()),
                                  std::make_shared<ExifImage>(table));
        }
    });
}

QFuture<void> AsyncMetadataManager::write(const QString& jsonPath)
{
    return m_executor.run([this, jsonPath] {
        qCInfo(lcAsyncMetadataManager, "Writing metadata from JSON %s", qUtf8Printable(jsonPath));
        const auto command = ExiftoolCommand::writeFromJson(jsonPath, m_loadedImages.keys(), m_overwriteOriginal);
        awaitFuture(m_exiftool->sendCommand(command, false));
    });
}

QFuture<void> AsyncMetadataManager::writeXMP(const QString& jsonPath)
{
    return m_executor.run([this, jsonPath] {
        awaitFuture(m_exiftool->sendCommand(ExiftoolCommand::writeXmp(jsonPath, m_loadedImages.keys()), false));
    });
}

QFuture<void> AsyncMetadataManager::writeJSON(const QString& target, bool forXMP)
{
    return m_executor.run([this, target, forXMP] {
        if (forXMP) {
            for (const ImagePointer& image : std::as_const(m_loadedImages)) {
                QVariant& source = image->metadata()[Extra::SourceFile.name()];
                if (source.metaType() == QMetaType::fromType<QUrl>() && source.toUrl().isLocalFile())
                    source = QVariant::fromValue(QUrl::fromLocalFile(XmpSidecar::pathFor(source.toUrl().toLocalFile())));
            }
        }
        QList<QVariantMap> tables;
        for (const ImagePointer& image : std::as_const(m_loadedImages)) {
            const QVariantMap table = image->jsonMetadata();
            for (const QVariant& value : table) {
                if (!ExifImage::isJsonValue(value)) {
                    qCCritical(lcAsyncMetadataManager, "Metadata is not a valid JSON object, can't encode for writing.");
                    return;
                }
            }
            tables.append(table);
        }
        writeDocument(target, MetadataExchangeDocument::encodeTables(tables));
    });
}

void AsyncMetadataManager::writeRecordsJSON(const QList<MetadataImage*>& records, const QString& target, bool forXMP)
{
    qCInfo(lcAsyncMetadataManager, "Writing JSON file for %lld images", static_cast<long long>(records.size()));
    if (forXMP) {
        qCInfo(lcAsyncMetadataManager, "Changing file extensions to XMP");
        for (MetadataImage* record : records)
            record->setSourceURL(XmpSidecar::pathFor(record->sourceURL()));
    }
    QList<const MetadataImage*> encoded(records.cbegin(), records.cend());
    // Encoded whole before the folder or the file is touched.
    const QByteArray document = MetadataExchangeDocument::encode(encoded);
    writeDocument(target, document);
    qCInfo(lcAsyncMetadataManager, "Wrote JSON metadata to %s", qUtf8Printable(target));
}

QFuture<void> AsyncMetadataManager::writeImages(const QStringList& paths, const QString& jsonPath,
                                                const std::optional<QString>& outputDir,
                                                std::shared_ptr<ExiftoolProgress> progress)
{
    return m_executor.run([this, paths, jsonPath, outputDir, progress] {
        qCInfo(lcAsyncMetadataManager, "Writing metadata for %lld from JSON %s", static_cast<long long>(paths.size()),
               qUtf8Printable(jsonPath));
        if (m_overwriteOriginal)
            qCInfo(lcAsyncMetadataManager, "Overwriting image");
        if (outputDir)
            qCInfo(lcAsyncMetadataManager, "Writing output to %s", qUtf8Printable(*outputDir));
        const auto command = ExiftoolCommand::writeImages(jsonPath, paths, m_overwriteOriginal, outputDir);
        if (progress) {
            progress->setCompletedUnitCount(0);
            progress->setTotalUnitCount(paths.size());
        }
        awaitFuture(m_exiftool->sendCommand(command, true, progress));
    });
}
