#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "SettlingPaths.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>

// What identifies one version of a file on disk: a metadata write replaces the
// file (new inode, new modification time), a rescan may find it rewritten in
// place (new modification time or size).
struct FileStamp {
    bool exists = false;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    static FileStamp of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

// Set to true by whoever asked for an image once the answer is no longer
// wanted (its view is gone); a decode not yet started is then skipped.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Downscaled copies of image files, per file and requested size, shared by
// every thumbnail view of the process. Its tables are read and written on the
// GUI thread only; decoding runs on the cache's own threads, one fewer than
// the processors.
//
// The cache is bounded by the bytes of its images and drops the least
// recently used first. An entry remembers the file version it was made from.
// A lookup never touches the disk, so that drawing a table of thumbnails
// never waits for a slow drive: whether a file changed since its thumbnail
// was made is read on the decoding threads, when the thumbnail is asked for
// through image() or when the files are checked (checkFiles), as their views
// do when they learn that a file may have changed. The thumbnails of a
// changed file are then dropped and fileChanged() tells the views. A file
// that could not be decoded is remembered with its version too, so that it
// is tried again once it has changed: a scan still being written is no
// picture yet, and one read half-written is not kept once it is whole.
// Files another program is writing are checked once they have been left
// alone for a moment (fileChangedOnDisk), so that one written in pieces is
// decoded again once, not once per piece.
class ThumbnailCache : public QObject {
    Q_OBJECT

public:
    explicit ThumbnailCache(QObject* parent = nullptr);
    // Waits for the decodes under way; those not yet started end at once.
    ~ThumbnailCache() override;

    // The process-wide cache, made on first use on the GUI thread.
    static ThumbnailCache& shared();

    // The cached thumbnail of `path` at `size`, or a null image; the file
    // itself is not looked at. A file whose last thumbnail was made for
    // another id misses. GUI thread.
    QImage cachedImage(const QString& path, std::optional<qint64> id, qint64 size);

    // The thumbnail of `path` at `size` as the file is now: the cached one
    // when the file has not changed since it was made, else newly made and
    // stored; a null image when the file cannot be decoded or the request was
    // cancelled through `cancelled`. Call on the GUI thread; the future
    // finishes on the GUI thread.
    QFuture<QImage> image(const QString& path, std::optional<qint64> id, qint64 size,
                          CancelFlag cancelled = {});

    // Reads, on the decoding threads, whether these files changed since
    // their thumbnails were made or their decode failed (a rewrite, a new
    // file under the name, the file gone or back); other files are passed
    // over. A file being decoded is checked once its decode is stored. GUI
    // thread.
    void checkFiles(const QStringList& paths);

    // Another program wrote, replaced or moved the file (it may still be
    // writing it): it is checked once nothing more has been heard of it for
    // settleTime. GUI thread.
    void fileChangedOnDisk(const QString& path);
    // The same for every file below the folder (one that was away and is
    // back, or was moved in).
    void folderChangedOnDisk(const QString& folder);
    static constexpr std::chrono::milliseconds settleTime{500};
    // Files and folders heard of so and not yet checked.
    qsizetype settlingCount() const { return m_settling.waitingCount(); }

    // The picture of `path` at most `size` pixels on its longer side (a
    // screen's, for a viewer), decoded reduced on the cache's decoding threads
    // as createThumbnail does; never stored. A null image when it cannot be
    // decoded or was cancelled before it started.
    QFuture<QImage> loadImage(const QString& path, qint64 size, CancelFlag cancelled = {});

    // A blocking decode, for worker threads: the picture turned upright by
    // the file's orientation, decoded at reduced size (a JPEG or a TIFF never
    // whole) and at most `size` pixels on its longer side; a smaller image
    // keeps its size. A null image for a file that cannot be shown, one
    // whose claims its file cannot hold or that one decode cannot afford
    // among them (ReducedImageReader).
    static QImage createThumbnail(const QString& path, qint64 size);

    qint64 maxBytes() const { return m_maxBytes; }
    void setMaxBytes(qint64 bytes);
    qint64 usedBytes() const { return m_usedBytes; }
    int entryCount() const { return int(m_entries.size()); }
    // Thumbnails this cache has asked to be decoded so far.
    qint64 decodeCount() const { return m_decodeCount.load(); }
    // The threads that decode for this cache.
    QThreadPool& decodingThreads() { return m_decoders; }

Q_SIGNALS:
    // The thumbnails of `path` were dropped because the file changed since
    // they were made, or the file that could not be decoded has changed; a
    // view showing it asks again.
    void fileChanged(const QString& path);

private:
    struct Key {
        QString path;
        qint64 size = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.path, key.size); }

    struct Entry {
        QImage image;
        FileStamp stamp;
        qint64 bytes = 0;
        std::list<Key>::iterator order;
    };

    struct Decoded {
        QImage image;
        FileStamp stamp;
        bool cancelled = false;
        // The file was as the cached thumbnail, which `image` is.
        bool unchanged = false;
        // Why `image` is null, when it was decoded.
        QString failure;
    };

    QImage store(const QString& path, std::optional<qint64> id, qint64 size, const Decoded& decoded);
    // Drops the thumbnails of `path` made from another version than `stamp`,
    // and forgets a failed decode of another version; the views hear of it.
    void dropStale(const QString& path, const FileStamp& stamp);
    void startChecking();
    // The settled files, and those below the settled folders (paths ending
    // in "/") that have thumbnails, failed decodes or decodes under way,
    // checked.
    void checkSettled(const QStringList& paths);
    void insert(const Key& key, const QImage& image, const FileStamp& stamp);
    void remove(const Key& key);
    void evictToFit();

    QHash<Key, Entry> m_entries;
    std::list<Key> m_order; // most recently used first
    QHash<QString, QSet<qint64>> m_sizesPerPath;
    QHash<QString, qint64> m_idCache;
    // Files whose last decode failed, with the version that failed; it was
    // reported then.
    QHash<QString, FileStamp> m_failures;
    // Files waiting to be checked, and whether a check runs; one at a time.
    QSet<QString> m_toCheck;
    bool m_checking = false;
    // Decodes not yet stored, per file, and the files asked to be checked
    // meanwhile: a decode may have read the file before it changed.
    QHash<QString, int> m_decoding;
    QSet<QString> m_checkAfterDecode;
    SettlingPaths m_settling;
    qint64 m_maxBytes;
    qint64 m_usedBytes = 0;
    std::atomic<qint64> m_decodeCount = 0;
    std::atomic<bool> m_closing = false;
    QThreadPool m_decoders;
};
