#include "ContentFingerprint.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContentFingerprint {

namespace {

constexpr qint64 endBytes = 64 * 1024;

// Closes the descriptor however the read ends.
struct OpenFile {
    int descriptor = -1;
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

bool unchanged(int descriptor, qint64 size, qint64 modified)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && qint64(status.st_size) == size
        && qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec) == modified;
}

// Exactly `length` bytes from `offset` on into `target`, or false.
bool readInto(int descriptor, char* target, qint64 offset, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(descriptor, target + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

std::optional<qint64> of(const QString& path, qint64 size, qint64 modified)
{
    if (size < 0)
        return std::nullopt;
    // Not blocking: a FIFO put under the name since must not hold the open.
    const OpenFile file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.descriptor < 0 || !unchanged(file.descriptor, size, modified))
        return std::nullopt;
    // What is hashed, in order: the size (8 bytes, little-endian), the first
    // and the last 64 KB (the whole file, once, where it is shorter).
    // Hashed by OpenSSL, which uses the processor's SHA instructions: Qt's
    // own SHA-256 takes eight times as long, and a roll's write hashes each
    // scan it rewrote.
    const qint64 head = std::min(size, endBytes);
    const qint64 tailStart = std::max(head, size - endBytes);
    const quint64 sizeBytes = qToLittleEndian(quint64(size));
    QByteArray bytes(sizeof sizeBytes + head + (size - tailStart), Qt::Uninitialized);
    std::memcpy(bytes.data(), &sizeBytes, sizeof sizeBytes);
    if (!readInto(file.descriptor, bytes.data() + sizeof sizeBytes, 0, head)
        || !readInto(file.descriptor, bytes.data() + sizeof sizeBytes + head, tailStart, size - tailStart)
        || !unchanged(file.descriptor, size, modified))
        return std::nullopt;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    ::SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), digest);
    return qFromLittleEndian<qint64>(digest);
}

} // namespace ContentFingerprint
