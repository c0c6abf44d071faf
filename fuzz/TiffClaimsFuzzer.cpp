// Whatever TIFF the claims check passes, reading it (by the row reader, or
// a strip or tile at a time by libtiff for a layout the row reader leaves
// to Qt's plugin) holds no more than one decode may take, and its picture
// is no more work than the check allows.

#include "FuzzSupport.h"
#include "TiffClaims.h"
#include "TiffRowReader.h"

#include <cstdarg>
#include <vector>

#include <tiffio.h>

namespace {

int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Opened as the row reader opens a scan.
TIFF* opened(const QString& path)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(decodeMemoryLimit));
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Every strip or tile decoded whole, as libtiff's whole-picture reads do.
void readEveryStrile(const QString& path)
{
    TIFF* tiff = opened(path);
    if (!tiff)
        return;
    const bool tiled = TIFFIsTiled(tiff);
    const std::uint64_t striles = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::vector<unsigned char> decoded(tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
    for (std::uint64_t strile = 0; strile < striles; ++strile) {
        const tmsize_t read = tiled
            ? TIFFReadEncodedTile(tiff, uint32_t(strile), decoded.data(), tmsize_t(decoded.size()))
            : TIFFReadEncodedStrip(tiff, uint32_t(strile), decoded.data(), tmsize_t(decoded.size()));
        if (read < 0)
            break;
    }
    TIFFClose(tiff);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::writtenInput(data, size);
    TIFF* tiff = opened(path);
    if (!tiff)
        return 0;
    const TiffClaims::Verdict verdict = FuzzSupport::timed("TIFF", [&] { return TiffClaims::weigh(tiff, size); });
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    if (verdict.refusal)
        return 0;
    FuzzSupport::expectWorkWithinBound(std::uint64_t(width) * height, size,
                                       QStringLiteral("a picture of %1 x %2").arg(width).arg(height));

    FuzzSupport::withinHeapBound("reading the TIFF", [&] {
        const TiffRowReader::Result read = TiffRowReader::readScaled(path, 150);
        if (read.outcome == TiffRowReader::Result::Outcome::notReadHere)
            readEveryStrile(path);
        return read.outcome;
    });
    return 0;
}
