#include "TiffRowReader.h"

#include "DecodeLimit.h"
#include "TiffClaims.h"
#include "TiffStripDecoders.h"
#include "TiffStripStream.h"
#include "UiToolkitLog.h"

#include <QFile>
#include <QTransform>

#include <tiffio.h>

#include <cstdarg>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

int quietHandler(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCDebug(lcThumbnailImage).noquote() << (module ? module : "TIFF") << text;
    return 1;
}

struct Closer
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

using Outcome = TiffRowReader::Result::Outcome;

TiffRowReader::Result failed(const QString& why)
{
    return {Outcome::failed, {}, why};
}

// The file's orientation applied to a picture read in stored order.
QImage upright(const QImage& image, uint16_t orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return image.mirrored(true, false);
    case ORIENTATION_BOTRIGHT:
        return image.mirrored(true, true);
    case ORIENTATION_BOTLEFT:
        return image.mirrored(false, true);
    case ORIENTATION_LEFTTOP:
        return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case ORIENTATION_RIGHTTOP:
        return image.transformed(QTransform().rotate(90));
    case ORIENTATION_RIGHTBOT:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case ORIENTATION_LEFTBOT:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// The stored picture's size fitted into a square of `side`, as
// QSize::scaled fits it, for sizes past what an int holds.
QSize fitted(std::uint64_t width, std::uint64_t height, std::uint64_t side)
{
    if (width <= side && height <= side)
        return QSize(int(width), int(height));
    const std::uint64_t widthAtSide = side * width / height;
    if (widthAtSide <= side)
        return QSize(int(widthAtSide), int(side)).expandedTo(QSize(1, 1));
    return QSize(int(side), int(side * height / width)).expandedTo(QSize(1, 1));
}

QString megabytes(std::uint64_t bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 0);
}

} // namespace

TiffRowReader::Result TiffRowReader::readScaled(const QString& path, qint64 side)
{
    // Read, not mapped ("m"): a mapped scan's pages would count against the
    // process as they are passed over, the whole file by the last row.
    // libtiff's own allocations (its strip arrays, a strip read whole) are
    // held to one decode's bound too.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(decodeMemoryLimit));
    const std::unique_ptr<TIFF, Closer> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options));
    TIFFOpenOptionsFree(options);
    struct stat file {};
    if (!tiff || ::fstat(TIFFFileno(tiff.get()), &file) != 0)
        return failed(QStringLiteral("libtiff cannot read its directory"));

    const TiffClaims::Verdict claims = TiffClaims::weigh(tiff.get(), std::uint64_t(file.st_size));
    if (claims.refusal)
        return failed(*claims.refusal);

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    uint16_t planar = 0;
    uint16_t photometric = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    const bool hasPhotometric = TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const bool rgb = photometric == PHOTOMETRIC_RGB && samples >= 3;
    const bool grey = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples >= 1;
    if (TIFFIsTiled(tiff.get()) || !hasPhotometric || (bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG
        || !(rgb || grey)) {
        // Read whole elsewhere, a strip or tile at a time.
        if (claims.largestDecoded > std::uint64_t(decodeMemoryLimit))
            return failed(QStringLiteral("a strip or tile of it decodes to %1 MB, more than one decode may take")
                              .arg(megabytes(claims.largestDecoded)));
        return {Outcome::notReadHere, {}, {}};
    }

    const QSize target = fitted(width, height, std::uint64_t(qMax<qint64>(1, side)));
    const size_t targetWidth = size_t(target.width());
    // One compressed strip libtiff would read whole is read here a piece
    // at a time; every other layout (uncompressed single strips too, which
    // libtiff cuts into rows) libtiff reads a strip at a time.
    const std::unique_ptr<TiffStripStream> strip = TiffStripStream::open(tiff.get(), path);
    const std::uint64_t rowBytes = TIFFScanlineSize64(tiff.get());
    // What the reading below holds at once: where each stored column
    // goes, one stored row, a strip as libtiff reads it, the sums of one
    // row of the picture and the picture itself, twice while it is turned.
    const bool turned = orientation != ORIENTATION_TOPLEFT && orientation >= ORIENTATION_TOPRIGHT
        && orientation <= ORIENTATION_LEFTBOT;
    const std::uint64_t memory = std::uint64_t(width) * sizeof(uint32_t) + rowBytes
        + (strip ? StripInput::pieceBytes : claims.largestStored) + targetWidth * 4 * sizeof(double)
        + (turned ? 2 : 1) * std::uint64_t(targetWidth) * std::uint64_t(target.height()) * 4;
    if (memory > std::uint64_t(decodeMemoryLimit))
        return failed(QStringLiteral("reading it would take %1 MB, more than one decode may take")
                          .arg(megabytes(memory)));

    // Each stored pixel adds to the one target pixel it falls in: an
    // average over a box, sums per channel. Rows go down the picture in
    // order, so one row of sums at a time is enough.
    std::vector<uint32_t> column(width);
    for (uint32_t x = 0; x < width; ++x)
        column[x] = uint32_t(std::uint64_t(x) * targetWidth / width);
    std::vector<double> sums(targetWidth * 3, 0.0);
    std::vector<double> counts(targetWidth, 0.0);
    const double full = bits == 16 ? 65535.0 : 255.0;
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return failed(QStringLiteral("no memory for a picture of %1 x %2").arg(target.width()).arg(target.height()));
    const auto putRow = [&](int y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (size_t x = 0; x < targetWidth; ++x) {
            const double scale = counts[x] > 0 ? 255.0 / (full * counts[x]) : 0;
            out[x] = qRgb(int(sums[x * 3] * scale + 0.5), int(sums[x * 3 + 1] * scale + 0.5),
                int(sums[x * 3 + 2] * scale + 0.5));
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0.0);
    };

    std::vector<unsigned char> line(rowBytes);
    int row = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const bool read = strip ? strip->readRow(line.data()) : TIFFReadScanline(tiff.get(), line.data(), y, 0) >= 0;
        if (!read)
            return failed(QStringLiteral("its data ends early or is damaged at row %1").arg(y));
        const int rowOfY = int(std::uint64_t(y) * std::uint64_t(target.height()) / height);
        if (rowOfY != row) {
            putRow(row);
            row = rowOfY;
        }
        const auto sample = [&](size_t index) -> double {
            double value = bits == 16 ? double(reinterpret_cast<const uint16_t*>(line.data())[index])
                                      : double(line[index]);
            return inverted ? full - value : value;
        };
        for (uint32_t x = 0; x < width; ++x) {
            const size_t first = size_t(x) * samples;
            double* pixel = sums.data() + size_t(column[x]) * 3;
            if (rgb) {
                pixel[0] += sample(first);
                pixel[1] += sample(first + 1);
                pixel[2] += sample(first + 2);
            } else {
                const double value = sample(first);
                pixel[0] += value;
                pixel[1] += value;
                pixel[2] += value;
            }
            counts[column[x]] += 1;
        }
    }
    putRow(row);
    return {Outcome::read, upright(image, orientation), {}};
}
