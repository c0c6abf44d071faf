#include "ContentFingerprint.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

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

// Exactly `length` bytes from `offset` on, or false.
bool readInto(int descriptor, QByteArray& bytes, qint64 offset, qint64 length)
{
    bytes.resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(descriptor, bytes.data() + done, size_t(length - done), off_t(offset + done));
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
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const quint64 sizeBytes = qToLittleEndian(quint64(size));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&sizeBytes), sizeof sizeBytes));
    QByteArray bytes;
    const qint64 head = std::min(size, endBytes);
    if (!readInto(file.descriptor, bytes, 0, head))
        return std::nullopt;
    hash.addData(bytes);
    const qint64 tailStart = std::max(head, size - endBytes);
    if (!readInto(file.descriptor, bytes, tailStart, size - tailStart))
        return std::nullopt;
    hash.addData(bytes);
    if (!unchanged(file.descriptor, size, modified))
        return std::nullopt;
    return qFromLittleEndian<qint64>(hash.resultView().constData());
}

} // namespace ContentFingerprint
