// Whatever PNG the claims check passes, libpng reads a header whose picture
// (as Qt decodes it) and picture data are within what the check allows, and
// holds no more than one decode may take while it reads every row and every
// chunk to the end.

#include "FuzzSupport.h"
#include "PngClaims.h"

#include <cstring>
#include <vector>

#include <png.h>

namespace {

// zlib's Deflate gives at most 1,032 bytes for one stored byte.
constexpr std::uint64_t mostDeflatedBytesPerByte = 1032;

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

void readFromSource(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "the file ends");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void stop(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quiet(png_structp, png_const_charp) { }

struct Header {
    bool read = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int depth = 0;
    int colourType = 0;
    // The bytes of picture data libpng inflates: every row of every pass
    // with its filter's byte.
    std::uint64_t inflated = 0;
};

// The bytes a pixel takes in the picture Qt decodes to.
std::uint64_t qtPixelBytes(const Header& header)
{
    const bool grey = header.colourType == PNG_COLOR_TYPE_GRAY;
    if (header.depth == 16)
        return grey ? 2 : 8;
    return grey || header.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 4;
}

// libpng's read of the whole file a row at a time. No C++ object with a
// destructor lives across the jump but the row, made before it.
Header decode(const std::uint8_t* data, std::size_t size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, quiet);
    png_infop info = png_create_info_struct(png);
    Source source{data, size};
    Header header;
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, readFromSource);
        png_read_info(png, info);
        header.read = true;
        header.width = png_get_image_width(png, info);
        header.height = png_get_image_height(png, info);
        header.depth = png_get_bit_depth(png, info);
        header.colourType = png_get_color_type(png, info);
        const std::uint64_t storedRow = png_get_rowbytes(png, info) + 1;
        const int passes = png_set_interlace_handling(png);
        header.inflated = storedRow * header.height;
        // The picture data a decode goes over: checked before libpng is
        // asked to inflate it.
        if (header.inflated <= std::uint64_t(size) * mostDeflatedBytesPerByte) {
            png_read_update_info(png, info);
            row.resize(png_get_rowbytes(png, info));
            for (int pass = 0; pass < passes; ++pass) {
                for (std::uint64_t y = 0; y < header.height; ++y)
                    png_read_row(png, row.data(), nullptr);
            }
            png_read_end(png, info);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return header;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::writtenInput(data, size);
    if (FuzzSupport::timed("PNG", [&] { return PngClaims::refusal(path); }))
        return 0;
    const Header header = FuzzSupport::withinHeapBound("libpng", [&] { return decode(data, size); });
    if (!header.read)
        return 0;
    const std::uint64_t pixels = header.width * header.height;
    const QString claim = QStringLiteral("a picture of %1 x %2").arg(header.width).arg(header.height);
    if (pixels * qtPixelBytes(header) > std::uint64_t(decodeMemoryLimit))
        FuzzSupport::fail(QStringLiteral("the check passed %1, past one decode's memory").arg(claim));
    if (header.inflated > std::uint64_t(size) * mostDeflatedBytesPerByte)
        FuzzSupport::fail(QStringLiteral("the check passed %1 needing %2 bytes of picture data from %3 bytes")
                              .arg(claim).arg(header.inflated).arg(size));
    FuzzSupport::expectWorkWithinBound(pixels, size, claim);
    return 0;
}
