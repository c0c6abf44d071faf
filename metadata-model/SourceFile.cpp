/*
 * Keeps an image's location as given and resolves it to an absolute path each time it is asked for
 * or written. Decoding resolves at once instead, so a decoded location no longer depends on later
 * changes of the current directory.
 */
#include "SourceFile.h"

#include "MetadataEncoder.h"
#include "MetadataValueCoding.h"
#include "ExtraTagConstants.h"

#include <QDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

SourceFile::SourceFile(QString location)
    : m_tag(Extra::SourceFile.name())
    , m_location(std::move(location))
{
}

std::shared_ptr<SourceFile> SourceFile::make(QString location)
{
    return std::make_shared<SourceFile>(std::move(location));
}

QString SourceFile::path() const
{
    const QString local = m_location.startsWith(u"file://"_s) ? QUrl(m_location).toLocalFile() : m_location;
    // The join leaves ".." in place and cleanPath folds it: "../a.jpg" in /photos/new gives
    // /photos/a.jpg.
    return QDir::cleanPath(QDir::current().absoluteFilePath(local));
}

void SourceFile::encodeField(MetadataEncoder& encoder) const
{
    encoder.encode(SomeCodingKey(m_tag), encode());
}

nlohmann::json SourceFile::encode() const
{
    return path().toStdString();
}

std::shared_ptr<SourceFile> SourceFile::decode(const nlohmann::json& json)
{
    const QString text = MetadataValueCoding<QString>::decode(json);
    return make(QDir::cleanPath(QDir::current().absoluteFilePath(text)));
}
