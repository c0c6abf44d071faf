#pragma once

#include <QByteArray>

#include <zlib.h>

namespace TestImages {

// `png` (a real PNG) with `count` empty chunks after its header, each only
// its 12 bytes of framing: of a private, ancillary type, which a decoder
// passes over.
inline QByteArray withEmptyChunks(QByteArray png, int count)
{
    static const QByteArray type("skIp");
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.constData()), uInt(type.size()));
    QByteArray chunk(4, '\0');
    chunk += type;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((crc >> shift) & 0xFF));
    // The signature, then the header's length, type, 13 bytes and checksum.
    constexpr qsizetype afterHeader = 8 + 4 + 4 + 13 + 4;
    return png.insert(afterHeader, chunk.repeated(count));
}

} // namespace TestImages
