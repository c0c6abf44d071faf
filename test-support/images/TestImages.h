#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

// Image files made by the tests themselves.
namespace TestImages {

// A width x height picture whose left half is `left` and right half `right`,
// so a turned picture shows where its left edge went.
inline QImage twoColour(int width, int height, QColor left = Qt::red, QColor right = Qt::blue)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

// A picture red above and blue below, so that a picture decoded from the
// first part of its file alone shows as such.
inline QImage redOverBlue(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 2, Qt::red);
    painter.fillRect(0, height / 2, width, height - height / 2, Qt::blue);
    return image;
}

inline bool writeJpeg(const QString& path, const QImage& image)
{
    return image.save(path, "JPEG", 95);
}

// The image's file in `format` ("jpeg" at quality 95), as bytes for a test
// to write as it likes; empty when it cannot be made.
inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    return writer.write(image) ? bytes : QByteArray();
}

// Puts an EXIF block holding only the orientation tag right after the JPEG's
// start-of-image marker.
inline bool setExifOrientation(const QString& path, quint16 orientation)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray jpeg = file.readAll();
    file.close();
    if (!jpeg.startsWith("\xFF\xD8"))
        return false;
    QByteArray tiff;
    tiff.append("MM\x00\x2A", 4);              // big-endian TIFF header
    tiff.append("\x00\x00\x00\x08", 4);        // first IFD at offset 8
    tiff.append("\x00\x01", 2);                // one entry
    tiff.append("\x01\x12\x00\x03", 4);        // Orientation, SHORT
    tiff.append("\x00\x00\x00\x01", 4);        // count 1
    tiff.append(char(orientation >> 8)).append(char(orientation & 0xFF)).append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4);        // no next IFD
    QByteArray app1("Exif\x00\x00", 6);
    app1 += tiff;
    const int length = int(app1.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(app1);
    jpeg.insert(2, segment);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(jpeg) == jpeg.size();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Whether `color` is near `expected` in every channel (JPEG shifts colours a little).
inline bool near(QColor color, QColor expected, int tolerance = 40)
{
    return qAbs(color.red() - expected.red()) <= tolerance && qAbs(color.green() - expected.green()) <= tolerance
        && qAbs(color.blue() - expected.blue()) <= tolerance;
}

} // namespace TestImages
