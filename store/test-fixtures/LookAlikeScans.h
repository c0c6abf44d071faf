#pragma once

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

// Uncompressed TIFF scans that look alike to everything but their contents:
// one size for all, each a picture of its own (its number in the colour of
// every pixel), saved with the modification time the test gives, as a
// scanner's batch is. Larger than the 128 KB a fingerprint reads. Each file
// is made whole under a hidden name, given its time, and renamed into
// place, as rsync and most scanner programs save.
namespace LookAlikeScans {

inline bool setModified(const QString& path, qint64 seconds)
{
    const struct timespec times[2]{{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The hidden name a file is made under before it takes `path`.
inline QString hiddenBeside(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

inline bool renameInto(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Saves picture `picture` (from 1) at `path`, modified at `seconds`.
inline bool save(const QString& path, int picture, qint64 seconds)
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(qRgb(picture % 256, picture / 256, 90));
    const QString part = hiddenBeside(path);
    return image.save(part, "TIFF") && setModified(part, seconds) && renameInto(part, path);
}

// The picture the file at `path` shows; 0 where there is none.
inline int shownBy(const QString& path)
{
    const QImage image(path);
    if (image.isNull())
        return 0;
    const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return qRed(pixel) + 256 * qGreen(pixel);
}

// A copy that keeps the modification time, as `rsync -a` makes it.
inline bool copyKeepingTime(const QString& from, const QString& to)
{
    struct stat status {};
    if (::stat(QFile::encodeName(from).constData(), &status) != 0)
        return false;
    const QString part = hiddenBeside(to);
    QFile::remove(part);
    return QFile::copy(from, part) && setModified(part, status.st_mtim.tv_sec) && renameInto(part, to);
}

// A copy as `cp -p` makes it: written straight under its name (over the
// file there, which keeps its inode), its original's time set once it is
// closed.
inline bool copyInPlaceKeepingTime(const QString& from, const QString& to)
{
    struct stat status {};
    if (::stat(QFile::encodeName(from).constData(), &status) != 0)
        return false;
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = source.readAll();
    if (target.write(bytes) != bytes.size())
        return false;
    target.close();
    return setModified(to, status.st_mtim.tv_sec);
}

} // namespace LookAlikeScans
