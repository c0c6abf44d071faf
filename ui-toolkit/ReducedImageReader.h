#pragma once

#include <QImage>
#include <QString>

// A picture file decoded for a thumbnail or a viewer: turned upright by the
// file's orientation, decoded at reduced size (a JPEG or a TIFF never
// whole), and within what one decode may take, whatever the file claims.
struct ReducedImage {
    // Null when the file cannot be shown.
    QImage image;
    // Why not, for the log.
    QString failure;
};

namespace ReducedImageReader {

// At most `size` pixels on its longer side; a smaller image keeps its size.
// Never throws: a decode that fails in any way gives a failure.
ReducedImage read(const QString& path, qint64 size);

} // namespace ReducedImageReader
