#include "JpegClaims.h"

#include "DecodeLimit.h"
#include "JpegSegmentReader.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Huffman coding spends at least a bit on each 8 x 8 block of each
// component, so a JPEG packs at most 512 pixels into a byte (one component,
// every block flat); four times that leaves room for arithmetic coding.
constexpr std::uint64_t mostPixelsPerByte = 2048;

struct Component {
    int horizontal = 1;
    int vertical = 1;
};

struct Frame {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool progressive = false;
    std::vector<Component> components;
    // Components in the first scan: fewer than the frame's means the
    // components come one scan after another.
    int inFirstScan = 0;
};

bool isFrameMarker(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The frame header and the first scan's header, read segment by segment as
// the decoder reads them; the frame alone when the file ends before its
// first scan, nothing when it ends first or is no JPEG.
std::optional<Frame> readFrame(QFile& file)
{
    JpegSegmentReader reader(file);
    if (!reader.readStart())
        return std::nullopt;
    std::optional<Frame> frame;
    for (JpegSegmentReader::Step step = reader.next(); step != JpegSegmentReader::Step::fileEnds; step = reader.next()) {
        // A length shorter than its own field (an APPn or comment segment's
        // of 0 or 1) does not stop libjpeg: it reads on from there, and so
        // does the check, which would otherwise miss the frame behind it.
        if (step == JpegSegmentReader::Step::damaged)
            continue;
        const int marker = reader.marker();
        if (isFrameMarker(marker) && !frame) {
            reader.segmentByte(); // precision
            const int height = reader.segmentWord();
            const int width = reader.segmentWord();
            const int count = reader.segmentByte();
            if (count < 0)
                return std::nullopt;
            frame = Frame{std::uint64_t(width), std::uint64_t(height),
                          marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE, {}, count};
            for (int i = 0; i < count; ++i) {
                reader.segmentByte(); // identifier
                const int sampling = reader.segmentByte();
                if (reader.segmentByte() < 0) // table
                    return std::nullopt;
                frame->components.push_back({std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)});
            }
        } else if (marker == JpegSegmentReader::startOfScan) {
            if (!frame)
                return std::nullopt;
            const int inFirstScan = reader.segmentByte();
            if (inFirstScan >= 0)
                frame->inFirstScan = inFirstScan;
            return frame;
        } else if (marker == JpegSegmentReader::endOfImage) {
            break;
        }
    }
    return frame;
}

// The bytes libjpeg sets aside for every coefficient of the picture, as it
// does when the picture comes in more than one scan: 64 coefficients of two
// bytes for each 8 x 8 block of each component, at its sampling.
std::uint64_t coefficientBytes(const Frame& frame)
{
    int mostHorizontal = 1, mostVertical = 1;
    for (const Component& component : frame.components) {
        mostHorizontal = std::max(mostHorizontal, component.horizontal);
        mostVertical = std::max(mostVertical, component.vertical);
    }
    std::uint64_t bytes = 0;
    for (const Component& component : frame.components) {
        const std::uint64_t width = (frame.width * std::uint64_t(component.horizontal) + mostHorizontal - 1) / mostHorizontal;
        const std::uint64_t height = (frame.height * std::uint64_t(component.vertical) + mostVertical - 1) / mostVertical;
        bytes += ((width + 7) / 8) * ((height + 7) / 8) * 128;
    }
    return bytes;
}

} // namespace

std::optional<QString> JpegClaims::refusal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Frame> frame = readFrame(file);
    if (!frame)
        return std::nullopt;
    const std::uint64_t pixels = frame->width * frame->height;
    const std::uint64_t fileSize = std::uint64_t(file.size());
    if (pixels > fileSize * mostPixelsPerByte)
        return QStringLiteral("it claims %1 x %2 pixels, more than its %3 bytes can hold")
            .arg(frame->width).arg(frame->height).arg(fileSize);
    if (claimsTooMuchWork(pixels, fileSize))
        return QStringLiteral("it claims %1 x %2 pixels from %3 bytes, a compression no real scan reaches")
            .arg(frame->width).arg(frame->height).arg(fileSize);
    if ((frame->progressive || frame->inFirstScan < int(frame->components.size()))
        && coefficientBytes(*frame) > std::uint64_t(decodeMemoryLimit))
        return QStringLiteral("decoding its %1 x %2 pixels in several scans would take %3 MB, more than one decode may take")
            .arg(frame->width).arg(frame->height).arg(coefficientBytes(*frame) / (1024 * 1024));
    return std::nullopt;
}
