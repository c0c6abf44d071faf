#include "TiffRowReader.h"

#include "TiffStripStream.h"
#include "UiToolkitLog.h"

#include <QFile>
#include <QTransform>

#include <tiffio.h>

#include <cstdarg>
#include <memory>
#include <vector>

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

} // namespace

QImage TiffRowReader::readScaled(const QString& path, QSize size)
{
    // Read, not mapped ("m"): a mapped scan's pages would count against the
    // process as they are passed over, the whole file by the last row.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    const std::unique_ptr<TIFF, Closer> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options));
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return {};

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    uint16_t planar = 0;
    uint16_t photometric = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFIsTiled(tiff.get()) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        return {};
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    const bool rgb = photometric == PHOTOMETRIC_RGB && samples >= 3;
    const bool grey = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples >= 1;
    if ((bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG || !(rgb || grey) || width == 0 || height == 0)
        return {};

    const QSize target = size.boundedTo(QSize(int(width), int(height))).expandedTo(QSize(1, 1));
    const size_t targetWidth = size_t(target.width());
    // Each stored pixel adds to the one target pixel it falls in: an
    // average over a box, sums per channel.
    std::vector<size_t> column(width);
    for (uint32_t x = 0; x < width; ++x)
        column[x] = size_t(x) * targetWidth / width;
    std::vector<double> sums(targetWidth * size_t(target.height()) * 3, 0.0);
    std::vector<double> counts(targetWidth * size_t(target.height()), 0.0);
    const double full = bits == 16 ? 65535.0 : 255.0;
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;

    // One compressed strip libtiff would read whole; every other layout
    // (uncompressed single strips too) it reads a strip at a time.
    const std::unique_ptr<TiffStripStream> strip = TiffStripStream::open(tiff.get(), path);
    std::vector<unsigned char> line(size_t(TIFFScanlineSize64(tiff.get())));
    for (uint32_t y = 0; y < height; ++y) {
        const bool read = strip ? strip->readRow(line.data()) : TIFFReadScanline(tiff.get(), line.data(), y, 0) >= 0;
        if (!read)
            return {};
        const size_t row = size_t(y) * size_t(target.height()) / height;
        double* rowSums = sums.data() + row * targetWidth * 3;
        double* rowCounts = counts.data() + row * targetWidth;
        const auto sample = [&](size_t index) -> double {
            double value = bits == 16 ? double(reinterpret_cast<const uint16_t*>(line.data())[index])
                                      : double(line[index]);
            return inverted ? full - value : value;
        };
        for (uint32_t x = 0; x < width; ++x) {
            const size_t first = size_t(x) * samples;
            double* pixel = rowSums + column[x] * 3;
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
            rowCounts[column[x]] += 1;
        }
    }

    QImage image(target, QImage::Format_RGB32);
    for (int y = 0; y < target.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (size_t x = 0; x < targetWidth; ++x) {
            const size_t at = size_t(y) * targetWidth + x;
            const double scale = counts[at] > 0 ? 255.0 / (full * counts[at]) : 0;
            out[x] = qRgb(int(sums[at * 3] * scale + 0.5), int(sums[at * 3 + 1] * scale + 0.5),
                int(sums[at * 3 + 2] * scale + 0.5));
        }
    }
    return upright(image, orientation);
}
