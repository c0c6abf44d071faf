#pragma once

#include "MetadataManager.h"
#include "MetadataValueBox.h"

// Writes one set of tag values into a list of files, one exiftool process
// per command.
class MetadataBatchWriter : public MetadataManager {
public:
    // A folder stays one entry: nothing is listed or filtered.
    MetadataBatchWriter(QStringList directory, QList<MetadataValueBox> tags);

    const QStringList& urls() const { return m_urls; }
    void setUrls(QStringList urls) { m_urls = std::move(urls); }
    const QList<MetadataValueBox>& tags() const { return m_tags; }
    void setTags(QList<MetadataValueBox> tags) { m_tags = std::move(tags); }

    // Appends each image's "SourceFile"; duplicates stay.
    void addImages(const QList<std::shared_ptr<ExifImage>>& images) override;
    void removeAllImages() override { m_urls.clear(); }
    // One JSON object of the tags (a later box of the same key wins).
    // A value with no JSON form (a date, a LensSpecification, an
    // enumeration) is a MetadataEncodingError and nothing is written.
    void writeJSON(const QString& location, bool forXMP = false) override;

protected:
    QStringList writeArguments(const QString& jsonLocation) const override;
    QStringList writeXMPArguments(const QString& jsonLocation) const override;

private:
    QStringList m_urls;
    QList<MetadataValueBox> m_tags;
};
