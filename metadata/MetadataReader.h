#pragma once

#include "LoadedImageTable.h"
#include "MetadataManager.h"

// Reads what exiftool reports about files into one metadata dictionary per
// file, and writes such dictionaries back into the files or their XMP
// sidecars, one exiftool process per command.
class MetadataReader : public MetadataManager {
public:
    MetadataReader() = default;

    QStringList urls() const { return m_loadedImages.urls(); }
    QList<std::shared_ptr<ExifImage>> images() const { return m_loadedImages.images(); }
    LoadedImageTable& loadedImages() { return m_loadedImages; }

    void addImages(const QList<std::shared_ptr<ExifImage>>& images) override { m_loadedImages.addImages(images); }
    void removeAllImages() override { m_loadedImages.removeAll(); }
    void makeEmptyMetadata(const QStringList& paths) { m_loadedImages.makeEmptyMetadata(paths); }

    // Reads the tags of the files; the completion gets "Read <n> new images"
    // or the error (nothing is stored then).
    void read(const QStringList& tagNames, const QStringList& paths, const Completion& completion);
    QString read(const QStringList& tagNames, const QStringList& paths);

    // The loaded images' JSON forms as one list. Throws MetadataEncodingError
    // (nothing written) when a value has no JSON form.
    void writeJSON(const QString& location, bool forXMP = false) override;

protected:
    QStringList writeArguments(const QString& jsonLocation) const override;
    QStringList writeXMPArguments(const QString& jsonLocation) const override;

private:
    LoadedImageTable m_loadedImages;
};
