#pragma once

#include <QImage>
#include <QString>

// A reduced copy of a TIFF scan read one row at a time and averaged into the
// smaller picture as it goes, so that a scan of any size (a 16-bit 6000 by
// 4000 scan decodes to 137 MB) never needs its full-size picture in memory.
// Reads stripped, one-plane RGB and grey pictures of 8 or 16 bits per
// sample, turned upright by the file's orientation. Every TIFF's directory
// is weighed against its file before anything is allocated for its picture.
namespace TiffRowReader {

struct Result {
    enum class Outcome {
        read,
        // A TIFF whose claims hold, stored in a way not read here: the
        // caller decodes it as a whole.
        notReadHere,
        // No picture can be had of it: not a TIFF libtiff reads, claims its
        // file cannot hold, or data that breaks its own rules.
        failed,
    };
    Outcome outcome = Outcome::failed;
    QImage image;
    // Why it failed, for the log.
    QString failure;
};

// The picture at most `side` pixels on its longer side; a smaller picture
// keeps its size.
Result readScaled(const QString& path, qint64 side);

} // namespace TiffRowReader
