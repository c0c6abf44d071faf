#pragma once

#include "AsyncExiftool.h"
#include "ExifImage.h"
#include "ExiftoolProgress.h"
#include "LoadedImageTable.h"
#include "MetadataEncodable.h"
#include "SerialExecutor.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <optional>

// Reads and writes image metadata through one long-lived exiftool process.
// It owns its bridge and a table of loaded images keyed by file path, and
// runs its operations one at a time on a thread of its own; every operation
// may be called from any thread and returns a future.
//
// The roll writer's road: writeJSON(records, ...) writes the exchange file,
// then write(records, ...) has exiftool copy its values into the files.
class AsyncMetadataManager {
public:
    using ImagePointer = std::shared_ptr<ExifImage>;

    // `exiftoolLocation` is for callers that name the program; absent: the
    // bridge's own search (resources folder, then PATH).
    explicit AsyncMetadataManager(std::optional<QString> configLocation = std::nullopt, bool overwriteOriginal = false,
                                  std::optional<QString> exiftoolLocation = std::nullopt);
    ~AsyncMetadataManager();

    AsyncMetadataManager(const AsyncMetadataManager&) = delete;
    AsyncMetadataManager& operator=(const AsyncMetadataManager&) = delete;

    QFuture<bool> overwriteOriginal();
    QFuture<void> setOverwriteOriginal(bool overwrite);

    // The table's keys and values, in the table's order (by path).
    QFuture<QStringList> urls();
    QFuture<QList<ImagePointer>> images();

    QFuture<ImagePointer> image(const QString& path);
    // A null image removes the entry.
    QFuture<void> setImage(const QString& path, ImagePointer image);
    // The first loaded file whose name (with extension) is exactly `fileName`.
    QFuture<ImagePointer> imageNamed(const QString& fileName);
    // Stores under the first matching key; no match changes nothing.
    QFuture<void> setImageNamed(const QString& fileName, ImagePointer image);

    // Each image under its "SourceFile"; images without one are skipped.
    QFuture<void> addImages(const QList<ImagePointer>& images);
    QFuture<void> removeAllImages();
    // An image holding only "SourceFile" for every path.
    QFuture<void> makeEmptyMetadata(const QStringList& paths);

    // Reads the tags of the files into the table (exiftool's numeric values,
    // group-qualified keys).
    QFuture<void> read(const QStringList& tagKeys, const QStringList& paths);
    // Writes an exchange file into the loaded images.
    QFuture<void> write(const QString& jsonPath);
    // Writes an exchange file into the XMP sidecars of the loaded images.
    QFuture<void> writeXMP(const QString& jsonPath);
    // Writes the loaded images as an exchange file. With `forXMP`, source
    // locations the program set move to their sidecars first. A value with
    // no JSON form is logged and nothing is written.
    QFuture<void> writeJSON(const QString& target, bool forXMP);

    // Writes the records as the exchange file, atomically, creating its
    // folder. With `forXMP` every record's source first moves to its sidecar
    // (records share their source, so the caller's copies move too).
    template<std::derived_from<MetadataImage> Record>
    QFuture<void> writeJSON(QList<Record> records, const QString& target, bool forXMP)
    {
        return m_executor.run([this, records = std::move(records), target, forXMP]() mutable {
            QList<MetadataImage*> pointers;
            for (Record& record : records)
                pointers.append(&record);
            writeRecordsJSON(pointers, target, forXMP);
        });
    }

    // Has exiftool write the exchange file's values into the records' files,
    // in place or (with `outputDir`) as copies there. The progress, when
    // given, is set to 0 of the record count before the command is sent and
    // advanced as exiftool reports each file.
    template<std::derived_from<MetadataImage> Record>
    QFuture<void> write(const QList<Record>& records, const QString& jsonPath,
                        const std::optional<QString>& outputDir = std::nullopt,
                        std::shared_ptr<ExiftoolProgress> progress = nullptr)
    {
        QStringList paths;
        for (const Record& record : records)
            paths.append(record.sourceURL());
        return writeImages(paths, jsonPath, outputDir, std::move(progress));
    }

    QFuture<void> writeImages(const QStringList& paths, const QString& jsonPath,
                              const std::optional<QString>& outputDir,
                              std::shared_ptr<ExiftoolProgress> progress);

    // The bridge, for tests that look at its process.
    AsyncExiftool& exiftool() { return *m_exiftool; }

private:
    void writeRecordsJSON(const QList<MetadataImage*>& records, const QString& target, bool forXMP);

    std::unique_ptr<AsyncExiftool> m_exiftool;
    bool m_overwriteOriginal;
    LoadedImageTable m_loadedImages;
    // Last, so that it is the first to go: the work still posted runs while
    // the bridge and the table are alive.
    SerialExecutor m_executor;
};
