// Whatever JPEG the claims check passes, libjpeg reads a frame of no more
// pixels than the check allows, and holds no more than one decode may take
// once it has set up the decode as Qt's plugin asks for a thumbnail.

#include "FuzzSupport.h"
#include "JpegClaims.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Huffman coding's floor of a bit for each 8 x 8 block, four times over for
// arithmetic coding: the check's bound on pixels for each byte of a file.
constexpr std::uint64_t mostPixelsPerByte = 2048;

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

void quiet(j_common_ptr, int) { }

struct Frame {
    bool read = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// libjpeg's header read, then the decode set up at an eighth of the size.
// No C++ object with a destructor lives across the jump.
Frame decode(const std::uint8_t* data, std::size_t size)
{
    jpeg_decompress_struct info {};
    Failure failure {};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = leave;
    failure.manager.emit_message = quiet;
    Frame frame;
    if (setjmp(failure.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            frame = {true, info.image_width, info.image_height};
            info.scale_num = 1;
            info.scale_denom = 8;
            jpeg_start_decompress(&info);
        }
    }
    jpeg_destroy_decompress(&info);
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::writtenInput(data, size);
    if (FuzzSupport::timed("JPEG", [&] { return JpegClaims::refusal(path); }))
        return 0;
    const Frame frame = FuzzSupport::withinHeapBound("libjpeg", [&] { return decode(data, size); });
    if (frame.read) {
        const std::uint64_t pixels = frame.width * frame.height;
        const QString claim = QStringLiteral("a frame of %1 x %2").arg(frame.width).arg(frame.height);
        if (pixels > std::uint64_t(size) * mostPixelsPerByte)
            FuzzSupport::fail(QStringLiteral("the check passed %1 from %2 bytes").arg(claim).arg(size));
        FuzzSupport::expectWorkWithinBound(pixels, size, claim);
    }
    return 0;
}
