#include "ScanMetadataBlocks.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An open file read at given offsets; closed with the reader. Its head is
// read at once: the blocks' segments mostly lie in it, and a read of each
// few bytes alone would cost a call into the kernel.
class HeadReader {
public:
    explicit HeadReader(const QString& path)
        // Non-blocking, so that a pipe under a scan's name never holds the
        // write; a regular file reads as usual.
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
            return;
        m_size = status.st_size;
        m_head.resize(std::min<qint64>(m_size, headSize));
        if (!readFile(0, m_head.data(), qint64(m_head.size())))
            m_head.clear();
    }
    ~HeadReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeadReader(const HeadReader&) = delete;
    HeadReader& operator=(const HeadReader&) = delete;

    // A regular file that could be opened.
    bool isFile() const { return m_size >= 0; }
    qint64 size() const { return m_size; }

    // Exactly `length` bytes at `offset`, or false.
    bool read(qint64 offset, unsigned char* into, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset + length > m_size)
            return false;
        if (offset + length <= qint64(m_head.size())) {
            std::memcpy(into, m_head.data() + offset, size_t(length));
            return true;
        }
        return readFile(offset, into, length);
    }

private:
    static constexpr qint64 headSize = 16 * 1024;

    bool readFile(qint64 offset, unsigned char* into, qint64 length) const
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t got = ::pread(m_fd, into + done, size_t(length - done), off_t(offset + done));
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

    int m_fd = -1;
    qint64 m_size = -1;
    std::vector<unsigned char> m_head;
};

bool startsWith(const unsigned char* data, qint64 length, const char* prefix, qint64 prefixLength)
{
    return length >= prefixLength && std::memcmp(data, prefix, size_t(prefixLength)) == 0;
}

// The APP1 segments hold the EXIF block ("Exif\0") and the XMP packet (its
// main part and its extension); an APP1 of any other kind counts as both,
// and Photoshop's APP13, which may carry XMP of its own, as XMP.
std::optional<ScanMetadataBlocks> jpegBlocks(const HeadReader& file)
{
    static constexpr char exifName[] = "Exif\0";
    static constexpr char xmpName[] = "http://ns.adobe.com/xap/1.0/\0";
    static constexpr char extensionName[] = "http://ns.adobe.com/xmp/extension/\0";
    ScanMetadataBlocks found{false, false};
    qint64 at = 2;
    // A JPEG holds a few dozen segments before its picture; a file with
    // thousands is read no further and counts as holding both.
    for (int segment = 0; segment < 4096; ++segment) {
        std::array<unsigned char, 4> head{};
        if (!file.read(at, head.data(), 2) || head[0] != 0xFF)
            return std::nullopt;
        const unsigned char marker = head[1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the picture, or the end
            return found;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (!file.read(at + 2, head.data() + 2, 2))
            return std::nullopt;
        const qint64 length = (qint64(head[2]) << 8) | head[3];
        if (length < 2)
            return std::nullopt;
        if (marker == 0xE1) {
            std::array<unsigned char, sizeof(extensionName) - 1> name{};
            const qint64 named = std::min<qint64>(length - 2, qint64(name.size()));
            if (!file.read(at + 4, name.data(), named))
                return std::nullopt;
            if (startsWith(name.data(), named, exifName, sizeof(exifName) - 1))
                found.exif = true;
            else if (startsWith(name.data(), named, xmpName, sizeof(xmpName) - 1)
                     || startsWith(name.data(), named, extensionName, sizeof(extensionName) - 1))
                found.xmp = true;
            else
                found = {true, true};
        } else if (marker == 0xED) {
            found.xmp = true;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// A TIFF is an EXIF structure throughout; its XMP packet is an entry of the
// first directory (XMLPacket), as may be Photoshop's resources, which may
// carry XMP of their own.
std::optional<ScanMetadataBlocks> tiffBlocks(const HeadReader& file, bool bigEndian)
{
    const auto number = [bigEndian](const unsigned char* bytes, int count) {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value |= quint32(bytes[bigEndian ? i : count - 1 - i]) << (8 * (count - 1 - i));
        return value;
    };
    std::array<unsigned char, 4> word{};
    if (!file.read(4, word.data(), 4))
        return std::nullopt;
    const qint64 directory = number(word.data(), 4);
    if (!file.read(directory, word.data(), 2))
        return std::nullopt;
    const qint64 entries = number(word.data(), 2);
    QByteArray table(entries * 12, Qt::Uninitialized);
    if (!file.read(directory + 2, reinterpret_cast<unsigned char*>(table.data()), table.size()))
        return std::nullopt;
    ScanMetadataBlocks found{true, false};
    for (qint64 entry = 0; entry < entries; ++entry) {
        const quint32 tag = number(reinterpret_cast<const unsigned char*>(table.constData()) + entry * 12, 2);
        if (tag == 700 || tag == 34377)
            found.xmp = true;
    }
    return found;
}

} // namespace

ScanMetadataBlocks ScanMetadataBlocks::of(const QString& path)
{
    const HeadReader file(path);
    std::array<unsigned char, 4> magic{};
    if (!file.isFile() || !file.read(0, magic.data(), 4))
        return {};
    std::optional<ScanMetadataBlocks> found;
    if (magic[0] == 0xFF && magic[1] == 0xD8)
        found = jpegBlocks(file);
    else if (std::memcmp(magic.data(), "II*\0", 4) == 0)
        found = tiffBlocks(file, false);
    else if (std::memcmp(magic.data(), "MM\0*", 4) == 0)
        found = tiffBlocks(file, true);
    return found.value_or(ScanMetadataBlocks{});
}

bool ScanMetadataBlocks::mayHold(QStringView key) const
{
    if (key.startsWith(u"EXIF:"_s, Qt::CaseInsensitive))
        return exif;
    if (key.startsWith(u"XMP:"_s, Qt::CaseInsensitive) || key.startsWith(u"XMP-"_s, Qt::CaseInsensitive))
        return xmp;
    return true;
}
