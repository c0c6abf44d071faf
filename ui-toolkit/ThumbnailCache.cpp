#include "ThumbnailCache.h"

#include "ReducedImageReader.h"
#include "UiToolkitLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <sys/stat.h>

namespace {

// Room for about two thousand table thumbnails or some sixty 1200-pixel ones.
constexpr qint64 defaultMaxBytes = 256LL * 1024 * 1024;

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool cancelledAlready(const CancelFlag& flag)
{
    return flag && flag->load();
}

} // namespace

FileStamp FileStamp::of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.inode = qint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNanoseconds = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return stamp;
}

ThumbnailCache::ThumbnailCache(QObject* parent)
    : QObject(parent), m_settling(settleTime), m_maxBytes(defaultMaxBytes)
{
    connect(&m_settling, &SettlingPaths::settled, this, &ThumbnailCache::checkSettled);
    // Half the processors are left to the GUI thread and the rest of the
    // machine: with a decoder on all but one, a busy machine had the GUI
    // thread wait tens of milliseconds for a processor while dozens of
    // viewers decoded their scans.
    m_decoders.setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2));
    m_decoders.setThreadPriority(QThread::LowPriority);
}

ThumbnailCache::~ThumbnailCache()
{
    m_closing = true;
    m_decoders.waitForDone();
}

ThumbnailCache& ThumbnailCache::shared()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    // Parented to the application so that it goes away before Qt does.
    static ThumbnailCache* instance = new ThumbnailCache(qApp);
    return *instance;
}

QImage ThumbnailCache::cachedImage(const QString& path, std::optional<qint64> id, qint64 size)
{
    const auto recorded = m_idCache.constFind(path);
    if (recorded != m_idCache.constEnd() && (!id || *id != recorded.value())) {
        qCDebug(lcThumbnailImage).noquote()
            << QStringLiteral("ID mismatch when retrieving thumbnail for %1").arg(fileName(path));
        return {};
    }
    const auto found = m_entries.find(Key{path, size});
    if (found == m_entries.end())
        return {};
    m_order.splice(m_order.begin(), m_order, found->order);
    return found->image;
}

QFuture<QImage> ThumbnailCache::image(const QString& path, std::optional<qint64> id, qint64 size,
                                      CancelFlag cancelled)
{
    // What is cached is given again only if the file has not changed since;
    // the file is looked at on a decoding thread.
    std::optional<Decoded> cached;
    if (const QImage hit = cachedImage(path, id, size); !hit.isNull()) {
        qCDebug(lcThumbnailImage).noquote()
            << QStringLiteral("Returning cached %1 image for %2 ").arg(size).arg(fileName(path));
        cached = Decoded{hit, m_entries.value(Key{path, size}).stamp, false, true, QString()};
    }
    ++m_decoding[path];

    auto decode = [this, path, size, cancelled, cached]() -> Decoded {
        if (m_closing || cancelledAlready(cancelled))
            return {QImage(), FileStamp(), true, false, QString()};
        // Stamp first: a file changed during the decode then reads as changed
        // on the next check and is decoded again.
        const FileStamp stamp = FileStamp::of(path);
        if (cached && cached->stamp == stamp)
            return *cached;
        ++m_decodeCount;
        ReducedImage reduced = ReducedImageReader::read(path, size);
        return Decoded{std::move(reduced.image), stamp, false, false, std::move(reduced.failure)};
    };
    return QtConcurrent::run(&m_decoders, decode)
        .then(this, [this, path, id, size](const Decoded& decoded) { return store(path, id, size, decoded); });
}

QImage ThumbnailCache::store(const QString& path, std::optional<qint64> id, qint64 size, const Decoded& decoded)
{
    const auto decoding = m_decoding.find(path);
    if (decoding != m_decoding.end() && --decoding.value() <= 0) {
        m_decoding.erase(decoding);
        // The file changed while it was being decoded, perhaps after the
        // decode had read it: what is stored now is compared with it.
        if (m_checkAfterDecode.remove(path)) {
            m_toCheck.insert(path);
            startChecking();
        }
    }
    if (decoded.cancelled)
        return {};
    // Whatever else is cached of the file and was made of another version
    // goes, and its views hear of it.
    dropStale(path, decoded.stamp);
    if (decoded.unchanged)
        return decoded.image;
    const Key key{path, size};
    if (decoded.image.isNull()) {
        remove(key);
        const auto failed = m_failures.constFind(path);
        if (failed == m_failures.constEnd() || failed.value() != decoded.stamp) {
            m_failures.insert(path, decoded.stamp);
            qCWarning(lcThumbnailImage).noquote()
                << QStringLiteral("No thumbnail could be made of %1: %2").arg(path, decoded.failure);
        }
    } else {
        m_failures.remove(path);
        insert(key, decoded.image, decoded.stamp);
    }
    if (id)
        m_idCache.insert(path, *id);
    else
        m_idCache.remove(path);
    // A file with nothing cached needs no id: any request misses anyway.
    if (!m_sizesPerPath.contains(path))
        m_idCache.remove(path);
    return m_entries.contains(key) ? m_entries.value(key).image : QImage();
}

void ThumbnailCache::dropStale(const QString& path, const FileStamp& stamp)
{
    // A file that could not be decoded may be a picture now: a scan that
    // was still being written, or a folder that was away.
    const auto failed = m_failures.constFind(path);
    bool dropped = failed != m_failures.constEnd() && failed.value() != stamp;
    if (dropped)
        m_failures.erase(failed);
    const QSet<qint64> sizes = m_sizesPerPath.value(path);
    for (const qint64 size : sizes) {
        const Key key{path, size};
        if (m_entries.value(key).stamp != stamp) {
            remove(key);
            dropped = true;
        }
    }
    if (dropped)
        Q_EMIT fileChanged(path);
}

void ThumbnailCache::checkFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (m_decoding.contains(path))
            m_checkAfterDecode.insert(path);
        if (m_sizesPerPath.contains(path) || m_failures.contains(path))
            m_toCheck.insert(path);
    }
    startChecking();
}

void ThumbnailCache::fileChangedOnDisk(const QString& path)
{
    m_settling.add(path);
}

void ThumbnailCache::folderChangedOnDisk(const QString& folder)
{
    // Settled apart from a file of the same name, by the final "/".
    m_settling.add(folder.endsWith(u'/') ? folder : folder + u'/');
}

void ThumbnailCache::checkSettled(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        if (!path.endsWith(u'/')) {
            files.append(path);
            continue;
        }
        // A folder stands for everything below it. The tables are bounded,
        // so walking them costs less than listing the folder would.
        const QString& below = path;
        const auto addBelow = [&](const QString& known) {
            if (known.startsWith(below))
                files.append(known);
        };
        for (auto entry = m_sizesPerPath.cbegin(); entry != m_sizesPerPath.cend(); ++entry)
            addBelow(entry.key());
        for (auto entry = m_failures.cbegin(); entry != m_failures.cend(); ++entry)
            addBelow(entry.key());
        for (auto entry = m_decoding.cbegin(); entry != m_decoding.cend(); ++entry)
            addBelow(entry.key());
    }
    checkFiles(files);
}

void ThumbnailCache::startChecking()
{
    if (m_checking || m_toCheck.isEmpty())
        return;
    // The files asked for so far are read in one go; those asked for while
    // it runs wait for the next, so that a burst of checks (rows changing one
    // by one while a slow drive answers) never queues more than one.
    m_checking = true;
    const QSet<QString> paths = std::exchange(m_toCheck, {});
    using Stamps = QList<std::pair<QString, FileStamp>>;
    QtConcurrent::run(&m_decoders,
                      [this, paths] {
                          Stamps stamps;
                          for (const QString& path : paths) {
                              if (m_closing)
                                  break;
                              stamps.append({path, FileStamp::of(path)});
                          }
                          return stamps;
                      })
        .then(this, [this](const Stamps& stamps) {
            m_checking = false;
            for (const auto& [path, stamp] : stamps)
                dropStale(path, stamp);
            startChecking();
        });
}

void ThumbnailCache::insert(const Key& key, const QImage& image, const FileStamp& stamp)
{
    remove(key);
    m_order.push_front(key);
    const qint64 bytes = image.sizeInBytes();
    m_entries.insert(key, Entry{image, stamp, bytes, m_order.begin()});
    m_usedBytes += bytes;
    m_sizesPerPath[key.path].insert(key.size);
    evictToFit();
}

void ThumbnailCache::remove(const Key& key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    m_usedBytes -= found->bytes;
    m_order.erase(found->order);
    m_entries.erase(found);
    const auto sizes = m_sizesPerPath.find(key.path);
    sizes->remove(key.size);
    if (sizes->isEmpty()) {
        m_sizesPerPath.erase(sizes);
        m_idCache.remove(key.path);
    }
}

void ThumbnailCache::evictToFit()
{
    while (m_usedBytes > m_maxBytes && !m_order.empty())
        remove(Key(m_order.back()));
}

void ThumbnailCache::setMaxBytes(qint64 bytes)
{
    m_maxBytes = qMax<qint64>(0, bytes);
    evictToFit();
}

QFuture<QImage> ThumbnailCache::loadImage(const QString& path, qint64 size, CancelFlag cancelled)
{
    return QtConcurrent::run(&m_decoders, [path, size, cancelled] {
        if (cancelledAlready(cancelled))
            return QImage();
        return createThumbnail(path, size);
    });
}

QImage ThumbnailCache::createThumbnail(const QString& path, qint64 size)
{
    return ReducedImageReader::read(path, size).image;
}
