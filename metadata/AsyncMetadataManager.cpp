/*
 * Runs metadata reads and writes as tasks on one serial executor, which is what protects the
 * shared state: after construction the overwrite flag and the image table are used only inside
 * tasks, so there is no lock. Reading sends exiftool a command and loads the answer into the
 * table; writing goes through an exchange file, which has to exist before the command that names
 * it runs. Tasks capture their arguments by value because they may run after the caller has
 * returned. A task that sends a command waits for its answer, so the next operation starts from
 * the finished result.
 */
#include "AsyncMetadataManager.h"

#include "ExchangeFile.h"
#include "ExiftoolCommand.h"
#include "MetadataExchangeDocument.h"
#include "MetadataLog.h"
#include "XmpSidecar.h"


using namespace Qt::Literals::StringLiterals;


// The bridge takes the program's location first and the configuration second, the reverse of the
// order here. Both have the same type, so swapping them would still compile.
AsyncMetadataManager::AsyncMetadataManager(std::optional<QString> configLocation, bool overwriteOriginal,
                                           std::optional<QString> exiftoolLocation)
    : m_exiftool(std::make_unique<AsyncExiftool>(exiftoolLocation, configLocation))
    , m_overwriteOriginal(overwriteOriginal)
    , m_executor(u"AsyncMetadataManager"_s)
{
}

AsyncMetadataManager::~AsyncMetadataManager() = default;

// Gives the flag as it is when the task runs, so a change posted earlier has already taken effect.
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
    return m_executor.run([this] { return m_loadedImages.urls(); });
}

QFuture<QList<AsyncMetadataManager::ImagePointer>> AsyncMetadataManager::images()
{
    return m_executor.run([this] { return m_loadedImages.images(); });
}

QFuture<AsyncMetadataManager::ImagePointer> AsyncMetadataManager::image(const QString& path)
{
    return m_executor.run([this, path] { return m_loadedImages.image(path); });
}

QFuture<void> AsyncMetadataManager::setImage(const QString& path, ImagePointer image)
{
    return m_executor.run([this, path, image] { m_loadedImages.setImage(path, image); });
}


QFuture<AsyncMetadataManager::ImagePointer> AsyncMetadataManager::imageNamed(const QString& fileName)
{
    return m_executor.run([this, fileName] { return m_loadedImages.imageNamed(fileName); });
}

QFuture<void> AsyncMetadataManager::setImageNamed(const QString& fileName, ImagePointer image)
{
    return m_executor.run([this, fileName, image] { m_loadedImages.setImageNamed(fileName, image); });
}

QFuture<void> AsyncMetadataManager::addImages(const QList<ImagePointer>& images)
{
    return m_executor.run([this, images] { m_loadedImages.addImages(images); });
}

QFuture<void> AsyncMetadataManager::removeAllImages()
{
    return m_executor.run([this] { m_loadedImages.removeAll(); });
}

QFuture<void> AsyncMetadataManager::makeEmptyMetadata(const QStringList& paths)
{
    return m_executor.run([this, paths] { m_loadedImages.makeEmptyMetadata(paths); });
}

QFuture<void> AsyncMetadataManager::read(const QStringList& tagKeys, const QStringList& paths)
{
    return m_executor.run([this, tagKeys, paths] {
        // The executor's thread is held until exiftool answers, so operations posted meanwhile
        // wait and then find the table loaded.
        m_loadedImages.load(awaitFuture(m_exiftool->sendCommand(ExiftoolCommand::read(tagKeys, paths), false)));
    });
}

QFuture<void> AsyncMetadataManager::write(const QString& jsonPath)
{
    return m_executor.run([this, jsonPath] {
        qCInfo(lcAsyncMetadataManager, "Writing metadata from JSON %s", qUtf8Printable(jsonPath));
        // The targets are the table's paths at the time the task runs, not at the time of the
        // call, so a read() posted just before is included.
        const auto command = ExiftoolCommand::writeFromJson(jsonPath, m_loadedImages.urls(), m_overwriteOriginal);
        awaitFuture(m_exiftool->sendCommand(command, false));
    });
}

QFuture<void> AsyncMetadataManager::writeXMP(const QString& jsonPath)
{
    return m_executor.run([this, jsonPath] {
        // Unlike write(), this command is built without the overwrite flag.
        awaitFuture(m_exiftool->sendCommand(ExiftoolCommand::writeXmp(jsonPath, m_loadedImages.urls()), false));
    });
}

QFuture<void> AsyncMetadataManager::writeJSON(const QString& target, bool forXMP)
{
    return m_executor.run([this, target, forXMP] {
        const auto document = m_loadedImages.exchangeDocument(forXMP);
        // Leaving here keeps an existing target file as it was. The future still finishes
        // normally, so the log entry is the only sign that nothing was written.
        if (!document) {
            qCCritical(lcAsyncMetadataManager, "Metadata is not a valid JSON object, can't encode for writing.");
            return;
        }
        ExchangeFile::write(target, *document);
    });
}

// Called from the writeJSON template inside a task. The pointers refer to that task's own list of
// records and must not be kept after the call.
void AsyncMetadataManager::writeRecordsJSON(const QList<MetadataImage*>& records, const QString& target, bool forXMP)
{
    qCInfo(lcAsyncMetadataManager, "Writing JSON file for %lld images", static_cast<long long>(records.size()));
    // Has to come before the encoding, which takes each location from its record. "/scans/one.tif"
    // becomes "/scans/one.xmp", and a second pass leaves that path unchanged.
    if (forXMP) {
        qCInfo(lcAsyncMetadataManager, "Changing file extensions to XMP");
        for (MetadataImage* record : records)
            record->setSourceURL(XmpSidecar::pathFor(record->sourceURL()));
    }
    QList<const MetadataImage*> encoded(records.cbegin(), records.cend());
    // Encoded whole before the folder or the file is touched.
    const QByteArray document = MetadataExchangeDocument::encode(encoded);
    ExchangeFile::write(target, document);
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
        // Set before the command goes out, so that the reset cannot wipe out a file already
        // reported. Three paths start at 0 of 3.
        if (progress) {
            progress->setCompletedUnitCount(0);
            progress->setTotalUnitCount(paths.size());
        }
        awaitFuture(m_exiftool->sendCommand(command, true, progress));
    });
}
