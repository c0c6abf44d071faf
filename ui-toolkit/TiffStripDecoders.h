#pragma once

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The stored bytes of one TIFF strip, read from the file a piece at a time.
class StripInput {
public:
    // Bytes read from the file at a time: enough that a read costs little,
    // small beside the strip.
    static constexpr std::size_t pieceBytes = 256 * 1024;

    StripInput(const QString& path, std::uint64_t offset, std::uint64_t length);

    bool isOpen() const { return m_open; }
    // The next stored byte into `byte`; false once the strip (or the file)
    // has no more.
    bool next(unsigned char& byte)
    {
        if (m_at == m_end && !refill())
            return false;
        byte = *m_at++;
        return true;
    }
    // The stored bytes not yet taken, as many as one piece of the file
    // holds: `data` points at them until the next call. 0 once there are
    // no more.
    std::size_t takePiece(const unsigned char*& data);

private:
    bool refill();

    QFile m_file;
    bool m_open = false;
    std::uint64_t m_left = 0;
    std::vector<unsigned char> m_buffer;
    const unsigned char* m_at = nullptr;
    const unsigned char* m_end = nullptr;
};

// Turns a strip's stored bytes into its picture's bytes, as many at a time
// as asked, keeping its place between calls.
class StripDecoder {
public:
    virtual ~StripDecoder() = default;
    // The next `length` decoded bytes; false when the data ends early or is
    // damaged.
    virtual bool decode(StripInput& input, unsigned char* out, std::size_t length) = 0;

    // The decoder for a TIFF compression scheme, or nothing for one not read
    // here.
    static std::unique_ptr<StripDecoder> forCompression(std::uint16_t compression);
};
