#include "TiffStripDecoders.h"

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
// table, 257 ends the data.
class LzwDecoder final : public StripDecoder {
public:
    LzwDecoder() { clearTable(); }

    bool decode(StripInput& input, unsigned char* out, std::size_t length) override
    {
        std::size_t written = flushPending(out, length);
        while (written < length) {
            int code = 0;
            if (!readCode(input, code) || code == endCode)
                return false;
            if (code == clearCode) {
                clearTable();
                continue;
            }
            if (m_previous < 0) {
                // The first code after a clear is a single byte.
                if (code > 255)
                    return false;
                out[written++] = static_cast<unsigned char>(code);
                m_previous = code;
                continue;
            }
            if (code > m_nextCode)
                return false;
            // A code not yet in the table is the previous string followed by
            // its own first byte.
            const unsigned char first = code < m_nextCode ? m_first[size_t(code)] : m_first[size_t(m_previous)];
            addEntry(m_previous, first);
            if (code >= m_nextCode)
                return false;
            written += writeString(code, out + written, length - written);
            m_previous = code;
        }
        return true;
    }

private:
    static constexpr int clearCode = 256;
    static constexpr int endCode = 257;
    static constexpr int tableSize = 4096;

    void clearTable()
    {
        for (int code = 0; code < 256; ++code) {
            m_prefix[size_t(code)] = -1;
            m_suffix[size_t(code)] = static_cast<unsigned char>(code);
            m_first[size_t(code)] = static_cast<unsigned char>(code);
            m_length[size_t(code)] = 1;
        }
        m_nextCode = 258;
        m_width = 9;
        m_previous = -1;
    }

    void addEntry(int prefix, unsigned char byte)
    {
        if (m_nextCode >= tableSize)
            return;
        const size_t entry = size_t(m_nextCode++);
        m_prefix[entry] = std::int16_t(prefix);
        m_suffix[entry] = byte;
        m_first[entry] = m_first[size_t(prefix)];
        m_length[entry] = std::uint16_t(m_length[size_t(prefix)] + 1);
        if (m_nextCode >= (1 << m_width) - 1 && m_width < 12)
            ++m_width;
    }

    bool readCode(StripInput& input, int& code)
    {
        while (m_bitCount < m_width) {
            unsigned char byte = 0;
            if (!input.next(byte))
                return false;
            m_bits = (m_bits << 8) | byte;
            m_bitCount += 8;
        }
        m_bitCount -= m_width;
        code = int((m_bits >> m_bitCount) & ((1u << m_width) - 1));
        return true;
    }

    // Writes the code's string, as much of it as fits; the rest waits for
    // the next call. Gives the bytes written.
    std::size_t writeString(int code, unsigned char* out, std::size_t room)
    {
        const std::size_t length = m_length[size_t(code)];
        m_pending.resize(length);
        for (std::size_t at = length; at-- > 0;) {
            m_pending[at] = m_suffix[size_t(code)];
            code = m_prefix[size_t(code)];
        }
        m_pendingAt = 0;
        return flushPending(out, room);
    }

    std::size_t flushPending(unsigned char* out, std::size_t room)
    {
        const std::size_t count = std::min(room, m_pending.size() - m_pendingAt);
        if (count == 0)
            return 0;
        std::memcpy(out, m_pending.data() + m_pendingAt, count);
        m_pendingAt += count;
        return count;
    }

    std::array<std::int16_t, tableSize> m_prefix{};
    std::array<unsigned char, tableSize> m_suffix{};
    std::array<unsigned char, tableSize> m_first{};
    std::array<std::uint16_t, tableSize> m_length{};
    int m_nextCode = 258;
    int m_width = 9;
    int m_previous = -1;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
    std::vector<unsigned char> m_pending;
    std::size_t m_pendingAt = 0;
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
