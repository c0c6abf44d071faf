/*
 * Reads by handing exiftool's raw reply to the image table, and writes by encoding that table and
 * naming its paths as targets. writeJSON has to come before a write command.
 */
#include "MetadataReader.h"

#include "ExchangeFile.h"
#include "ExiftoolCommand.h"
#include "MetadataCodingError.h"

using namespace Qt::Literals::StringLiterals;

void MetadataReader::read(const QStringList& tagNames, const QStringList& paths, const Completion& completion)
{
    try {
        completion(read(tagNames, paths));
    } catch (...) {
        completion(std::current_exception());
    }
}

QString MetadataReader::read(const QStringList& tagNames, const QStringList& paths)
{
    const ProcessResult result = exiftool().execute(ExiftoolCommand::read(tagNames, paths).arguments);
    // Adds to the table: images from earlier reads stay unless the same path comes back.
    const qsizetype count = m_loadedImages.load(result.response);
    return u"Read "_s + QString::number(count) + u" new images"_s;
}

void MetadataReader::writeJSON(const QString& location, bool forXMP)
{
    // Encoding finishes before the file is touched, so a failure keeps the earlier document.
    const auto document = m_loadedImages.exchangeDocument(forXMP);
    if (!document)
        throw MetadataEncodingError(u"Metadata is not a valid JSON object, can't encode for writing."_s);
    ExchangeFile::write(location, *document);
}

QStringList MetadataReader::writeArguments(const QString& jsonLocation) const
{
    return ExiftoolCommand::writeFromJson(jsonLocation, m_loadedImages.urls(), false).arguments;
}

QStringList MetadataReader::writeXMPArguments(const QString& jsonLocation) const
{
    // These are still the image paths, even after writeJSON moved the sources inside the images.
    return ExiftoolCommand::writeXmp(jsonLocation, m_loadedImages.urls()).arguments;
}
