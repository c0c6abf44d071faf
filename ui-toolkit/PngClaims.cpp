#include "PngClaims.h"

#include "DecodeLimit.h"
#include "ForwardReader.h"

#include <QFile>

#include <cstdint>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// zlib's Deflate gives at most 1,032 bytes for one stored byte.
constexpr std::uint64_t mostDeflatedBytesPerByte = 1032;
// A chunk's length, type and checksum.
constexpr qint64 chunkFraming = 12;
constexpr std::uint32_t longestChunk = 0x7FFF'FFFF;

std::uint32_t bigEndian(const char* bytes)
{
    const auto byte = [&](int i) { return std::uint32_t(quint8(bytes[i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

struct Header {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int depth = 0;
    int colourType = 0;
};

// The bytes a pixel takes in the picture Qt decodes it to.
std::uint64_t decodedPixelBytes(const Header& header)
{
    const bool grey = header.colourType == 0;
    const bool palette = header.colourType == 3;
    if (header.depth == 16)
        return grey ? 2 : 8;
    return grey || palette ? 1 : 4;
}

int channels(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default: // grey, or a palette's indices
        return 1;
    }
}

QString claimed(const Header& header)
{
    return QStringLiteral("%1 x %2 pixels").arg(header.width).arg(header.height);
}

} // namespace

std::optional<QString> PngClaims::refusal(const QString& path)
{
    // The chunks' framing is read through a buffer: a file may hold
    // millions of chunks of a few bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ForwardReader reader(file);
    constexpr char signature[] = "\x89PNG\r\n\x1A\n";
    char start[8];
    if (reader.read(start, 8) < 8 || std::memcmp(start, signature, 8) != 0)
        return std::nullopt;
    const qint64 fileSize = file.size();
    std::optional<Header> header;
    std::uint64_t pictureData = 0;
    // Chunk after chunk up to the last; a file that ends between two is
    // left to the decoder.
    for (qint64 at = 8;;) {
        char framing[8];
        if (reader.read(framing, 8) < 8)
            break;
        const std::uint32_t length = bigEndian(framing);
        const QLatin1StringView type(framing + 4, 4);
        if (length > longestChunk || qint64(length) > fileSize - at - chunkFraming)
            return QStringLiteral("its %1 chunk of %2 bytes at %3 runs past the end of its %4 bytes")
                .arg(type).arg(length).arg(at).arg(fileSize);
        qint64 taken = 0;
        if (type == "IHDR"_L1 && !header && length >= 13) {
            char fields[10];
            taken = reader.read(fields, 10);
            if (taken < 10)
                break;
            header = Header{bigEndian(fields), bigEndian(fields + 4), quint8(fields[8]), quint8(fields[9])};
        } else if (type == "IDAT"_L1) {
            pictureData += length;
        } else if (type == "IEND"_L1) {
            break;
        }
        // The rest of the chunk's data and its checksum.
        if (!reader.skip(qint64(length) - taken + 4))
            break;
        at += chunkFraming + length;
    }
    if (!header)
        return std::nullopt;

    const std::uint64_t pixels = header->width * header->height;
    if (pixels > std::uint64_t(decodeMemoryLimit) / decodedPixelBytes(*header))
        return QStringLiteral("decoding its %1 would take %2 MB, more than one decode may take")
            .arg(claimed(*header)).arg(pixels / (1024 * 1024) * decodedPixelBytes(*header));
    // Each row of the picture data starts with its filter's byte.
    const std::uint64_t rowBytes = (header->width * std::uint64_t(channels(header->colourType) * header->depth) + 7) / 8 + 1;
    const std::uint64_t needed = rowBytes * header->height;
    if (needed > pictureData * mostDeflatedBytesPerByte)
        return QStringLiteral("its %1 need %2 bytes, more than its %3 bytes of picture data can hold")
            .arg(claimed(*header)).arg(needed).arg(pictureData);
    if (claimsTooMuchWork(pixels, std::uint64_t(fileSize)))
        return QStringLiteral("it claims %1 from %2 bytes, a compression no real scan reaches")
            .arg(claimed(*header)).arg(fileSize);
    return std::nullopt;
}
