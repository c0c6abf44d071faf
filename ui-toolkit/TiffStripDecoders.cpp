#include "TiffStripDecoders.h"

#include <QtEndian>

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

class DeflateDecoder final : public StripDecoder {
public:
    DeflateDecoder() { m_ready = inflateInit(&m_stream) == Z_OK; }
    ~DeflateDecoder() override
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }

    bool decode(StripInput& input, unsigned char* out, std::size_t length) override
    {
        if (!m_ready)
            return false;
        m_stream.next_out = out;
        m_stream.avail_out = uInt(length);
        while (m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0) {
                const unsigned char* piece = nullptr;
                const std::size_t size = input.takePiece(piece);
                if (size == 0)
                    return false;
                m_stream.next_in = const_cast<unsigned char*>(piece);
                m_stream.avail_in = uInt(size);
            }
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                return m_stream.avail_out == 0;
            if (result != Z_OK)
                return false;
        }
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// TIFF's LZW: codes of 9 to 12 bits, most significant bit first, the code
// width growing one code early (as every TIFF writer does); 256 clears the
// table, 257 ends the data. Each table entry is the string of an earlier
// entry (its prefix) and one byte more: a code's string is written into
// place from its last byte back to its first.
class LzwDecoder final : public StripDecoder {
public:
    LzwDecoder()
    {
        for (int code = 0; code < 256; ++code)
            m_table[size_t(code)] = Entry{0, 1, static_cast<unsigned char>(code), static_cast<unsigned char>(code), 0};
    }

    bool decode(StripInput& input, unsigned char* out, std::size_t length) override
    {
        std::size_t written = 0;
        // The rest of a string that did not fit into the last call's bytes.
        if (m_pendingLength > 0) {
            const std::size_t count = std::min(length, m_pendingLength - m_pendingDone);
            writePart(m_pendingCode, m_pendingLength, m_pendingDone, count, out);
            written = count;
            m_pendingDone += count;
            if (m_pendingDone == m_pendingLength)
                m_pendingLength = 0;
        }
        // The state in locals: every byte written could alias a member, and
        // each code is only a few steps.
        std::uint64_t bits = m_bits;
        int bitCount = m_bitCount;
        int width = m_width;
        int nextCode = m_nextCode;
        int previous = m_previous;
        const unsigned char* at = m_at;
        const unsigned char* end = m_end;
        Entry* const table = m_table.data();
        // The largest code of the width, and the next code at which the
        // width grows.
        int widthLimit = (1 << width) - 1;
        bool whole = true;
        while (written < length) {
            if (bitCount < width) {
                if (end - at >= 8) {
                    // As many whole bytes as the buffer takes, in one read.
                    std::uint64_t word;
                    std::memcpy(&word, at, 8);
                    word = qFromBigEndian(word);
                    const int taken = (63 - bitCount) >> 3;
                    bits = (bits << (taken * 8)) | (word >> (64 - taken * 8));
                    at += taken;
                    bitCount += taken * 8;
                } else {
                    // Near a piece's end: a byte at a time, into the next piece.
                    while (bitCount < width) {
                        if (at == end) {
                            const std::size_t size = input.takePiece(at);
                            if (size == 0)
                                break;
                            end = at + size;
                        }
                        bits = (bits << 8) | *at++;
                        bitCount += 8;
                    }
                    if (bitCount < width) {
                        at = end = nullptr;
                        whole = false;
                        break;
                    }
                }
            }
            bitCount -= width;
            const int code = int((bits >> bitCount) & std::uint64_t(widthLimit));
            if (code < 256 && previous >= 0 && nextCode < tableSize) {
                // A single byte, the commonest code of a varied scan.
                const Entry& before = table[previous];
                table[nextCode] = Entry{std::uint16_t(previous), std::uint16_t(before.length + 1),
                                        static_cast<unsigned char>(code), before.first, 0};
                if (++nextCode >= widthLimit && width < 12)
                    widthLimit = (1 << ++width) - 1;
                previous = code;
                out[written++] = static_cast<unsigned char>(code);
                continue;
            }
            if (code == clearCode) {
                nextCode = 258;
                width = 9;
                widthLimit = (1 << width) - 1;
                previous = -1;
                continue;
            }
            // The first code after a clear is a single byte; a code past
            // the next one to be made is damage, as an early end is.
            if (code == endCode || (previous < 0 && code > 255) || code > nextCode) {
                whole = false;
                break;
            }
            if (previous >= 0 && nextCode < tableSize) {
                // The previous string and the first byte of this one: a
                // code not yet in the table starts as the previous does.
                const Entry& before = table[previous];
                const unsigned char first = code < nextCode ? table[code].first : before.first;
                table[nextCode] = Entry{std::uint16_t(previous), std::uint16_t(before.length + 1), first, before.first, 0};
                if (++nextCode >= widthLimit && width < 12)
                    widthLimit = (1 << ++width) - 1;
            }
            previous = code;
            if (code < 256) {
                out[written++] = static_cast<unsigned char>(code);
                continue;
            }
            const std::size_t stringLength = table[code].length;
            if (stringLength > length - written) {
                writePart(code, stringLength, 0, length - written, out + written);
                m_pendingCode = code;
                m_pendingLength = stringLength;
                m_pendingDone = length - written;
                written = length;
                break;
            }
            unsigned char* to = out + written + stringLength;
            int from = code;
            do {
                *--to = table[from].last;
                from = table[from].prefix;
            } while (from >= 256);
            *--to = static_cast<unsigned char>(from);
            written += stringLength;
        }
        m_bits = bits;
        m_bitCount = bitCount;
        m_width = width;
        m_nextCode = nextCode;
        m_previous = previous;
        m_at = at;
        m_end = end;
        return whole;
    }

private:
    static constexpr int clearCode = 256;
    static constexpr int endCode = 257;
    static constexpr int tableSize = 4096;

    // Eight bytes, so that an entry is found by a shift: decoding then
    // takes a tenth less time than with six.
    struct Entry {
        std::uint16_t prefix = 0;
        std::uint16_t length = 1;
        unsigned char last = 0;
        unsigned char first = 0;
        std::uint16_t padding = 0;
    };

    // Bytes [from, from + count) of the code's string, of `length` bytes,
    // into `out`: the string's entries are passed over back from its end
    // to the last byte wanted.
    void writePart(int code, std::size_t length, std::size_t from, std::size_t count, unsigned char* out) const
    {
        std::size_t at = length;
        while (at > from + count) {
            code = m_table[size_t(code)].prefix;
            --at;
        }
        while (at > from) {
            out[--at - from] = m_table[size_t(code)].last;
            code = m_table[size_t(code)].prefix;
        }
    }

    std::array<Entry, tableSize> m_table{};
    int m_nextCode = 258;
    int m_width = 9;
    int m_previous = -1;
    std::uint64_t m_bits = 0;
    int m_bitCount = 0;
    const unsigned char* m_at = nullptr;
    const unsigned char* m_end = nullptr;
    int m_pendingCode = 0;
    std::size_t m_pendingLength = 0;
    std::size_t m_pendingDone = 0;
};

// PackBits: a count byte n, then n + 1 bytes as they are (n from 0 to 127) or
// one byte repeated 1 - n times (n from -127 to -1); -128 is nothing. TIFF
// packs each row on its own: a run or a copy longer than what is left of
// the row is damaged data, so `length` is to be one row.
class PackBitsDecoder final : public StripDecoder {
public:
    bool decode(StripInput& input, unsigned char* out, std::size_t length) override
    {
        std::size_t written = 0;
        while (written < length) {
            unsigned char count = 0;
            if (!input.next(count))
                return false;
            const int n = static_cast<signed char>(count);
            if (n == -128)
                continue;
            const std::size_t bytes = std::size_t(n < 0 ? 1 - n : n + 1);
            if (bytes > length - written)
                return false;
            if (n < 0) {
                unsigned char byte = 0;
                if (!input.next(byte))
                    return false;
                std::memset(out + written, byte, bytes);
                written += bytes;
            } else {
                for (const std::size_t end = written + bytes; written < end; ++written) {
                    if (!input.next(out[written]))
                        return false;
                }
            }
        }
        return true;
    }
};

} // namespace

StripInput::StripInput(const QString& path, std::uint64_t offset, std::uint64_t length)
    : m_file(path), m_left(length)
{
    m_open = m_file.open(QIODevice::ReadOnly) && m_file.seek(qint64(offset));
}

std::size_t StripInput::takePiece(const unsigned char*& data)
{
    if (m_at == m_end && !refill())
        return 0;
    data = m_at;
    const std::size_t size = std::size_t(m_end - m_at);
    m_at = m_end;
    return size;
}

bool StripInput::refill()
{
    if (!m_open || m_left == 0)
        return false;
    m_buffer.resize(std::size_t(std::min<std::uint64_t>(m_left, pieceBytes)));
    const qint64 got = m_file.read(reinterpret_cast<char*>(m_buffer.data()), qint64(m_buffer.size()));
    if (got <= 0) {
        m_left = 0;
        return false;
    }
    m_left -= std::uint64_t(got);
    m_at = m_buffer.data();
    m_end = m_at + got;
    return true;
}

std::unique_ptr<StripDecoder> StripDecoder::forCompression(std::uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return std::make_unique<DeflateDecoder>();
    case COMPRESSION_LZW:
        return std::make_unique<LzwDecoder>();
    case COMPRESSION_PACKBITS:
        return std::make_unique<PackBitsDecoder>();
    default:
        return nullptr;
    }
}
