#include "ReducedImageReader.h"

#include "DecodeLimit.h"
#include "JpegClaims.h"
#include "PngClaims.h"
#include "TiffRowReader.h"
#include "UiToolkitLog.h"

#include <QFileInfo>
#include <QImageReader>

#include <exception>

namespace {

// Qt's bound on the picture a decoder allocates holds for the whole process:
// set once as the library loads, before any thread reads a picture.
void limitQtAllocations()
{
    QImageReader::setAllocationLimit(int(decodeMemoryLimit / (1024 * 1024)));
}
Q_CONSTRUCTOR_FUNCTION(limitQtAllocations)

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

ReducedImage failed(const QString& why)
{
    return {QImage(), why};
}

ReducedImage decode(const QString& path, qint64 size)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Every TIFF is read here if it can be, and weighed before anything is
    // allocated for it; Qt would read it whole.
    if (reader.format() == "tiff") {
        const TiffRowReader::Result tiff = TiffRowReader::readScaled(path, size);
        switch (tiff.outcome) {
        case TiffRowReader::Result::Outcome::read:
            return {tiff.image, QString()};
        case TiffRowReader::Result::Outcome::failed:
            return failed(tiff.failure);
        case TiffRowReader::Result::Outcome::notReadHere:
            break;
        }
    } else if (reader.format() == "jpeg") {
        if (const std::optional<QString> refusal = JpegClaims::refusal(path))
            return failed(*refusal);
    } else if (reader.format() == "png") {
        if (const std::optional<QString> refusal = PngClaims::refusal(path))
            return failed(*refusal);
    }
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // The box is square, so the stored orientation and the upright one
        // give the same longer side. A JPEG is decoded at a fraction of its
        // size (down to an eighth) that is at least this.
        if (stored.width() > size || stored.height() > size)
            reader.setScaledSize(stored.scaled(int(size), int(size), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage image = reader.read();
        return image.isNull() ? failed(reader.errorString()) : ReducedImage{image, QString()};
    }
    // A format that cannot tell its size before decoding: decode, then scale.
    QImage image = reader.read();
    if (image.isNull())
        return failed(reader.errorString());
    if (image.width() > size || image.height() > size)
        image = image.scaled(int(size), int(size), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {image, QString()};
}

} // namespace

ReducedImage ReducedImageReader::read(const QString& path, qint64 size)
{
    qCDebug(lcThumbnailImage).noquote() << QStringLiteral("Creating %1 thumbnail for %2 ").arg(size).arg(fileName(path));
    if (size <= 0)
        return failed(QStringLiteral("no size was asked for"));
    ReducedImage reduced;
    try {
        reduced = decode(path, size);
    } catch (const std::exception& error) {
        reduced = failed(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reduced = failed(QStringLiteral("its decoder failed"));
    }
    if (reduced.image.isNull())
        qCDebug(lcThumbnailImage).noquote() << fileName(path) << reduced.failure;
    return reduced;
}
