#include "AwaitedImage.h"
#include "ForegroundStyle.h"
#include "TestImages.h"
#include "TestTiff.h"
#include "ThumbnailCache.h"
#include "ThumbnailImage.h"
#include "ThumbnailWarnings.h"

#include <QLoggingCategory>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <memory>

using namespace TestImages;
using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

// Writes a 16-bit RGB TIFF in Deflate strips of 64 rows, red on the left
// half and blue on the right.
bool writeTiff16(const QString& path, int width, int height, uint16_t orientation)
{
    const TiffLayout layout{
        .rowsPerStrip = 64, .compression = COMPRESSION_ADOBE_DEFLATE, .orientation = orientation};
    return writeTiff(path, width, height, layout, [width](int, void* row) {
        auto* samples = static_cast<uint16_t*>(row);
        for (int x = 0; x < width; ++x) {
            samples[size_t(x) * 3] = x < width / 2 ? 65535 : 0;
            samples[size_t(x) * 3 + 1] = 0;
            samples[size_t(x) * 3 + 2] = x < width / 2 ? 0 : 65535;
        }
    });
}

} // namespace

class ThumbnailTests : public QObject {
    Q_OBJECT

private:
    QString jpeg(const QString& name, QSize size = {400, 200})
    {
        const QString path = m_dir->filePath(name);
        if (!writeJpeg(path, twoColour(size.width(), size.height())))
            qFatal("cannot write test image");
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void decodesOnceThenHits()
    {
        ThumbnailCache cache;
        const QString path = jpeg(QStringLiteral("a.jpg"), {600, 300});
        const QImage made = awaited(cache.image(path, 7, 150));
        QCOMPARE(made.size(), QSize(150, 75));
        QCOMPARE(cache.decodeCount(), 1);

        // Answered from the cache once the file is found unchanged, without a decode.
        QCOMPARE(awaited(cache.image(path, 7, 150)), made);
        QCOMPARE(cache.cachedImage(path, 7, 150), made);
        QCOMPARE(cache.decodeCount(), 1);
    }

    void smallImageKeepsItsSize()
    {
        ThumbnailCache cache;
        const QString path = jpeg(QStringLiteral("small.jpg"), {80, 40});
        QCOMPARE(awaited(cache.image(path, std::nullopt, 150)).size(), QSize(80, 40));
    }

    void idOfLastRequestDecides()
    {
        ThumbnailCache cache;
        const QString path = jpeg(QStringLiteral("ids.jpg"));
        QVERIFY(cache.cachedImage(path, 3, 150).isNull()); // never made: misses on size
        QVERIFY(!awaited(cache.image(path, 7, 150)).isNull());
        QCOMPARE(cache.decodeCount(), 1);

        QVERIFY(cache.cachedImage(path, 8, 150).isNull());
        QVERIFY(cache.cachedImage(path, std::nullopt, 150).isNull());
        QVERIFY(!awaited(cache.image(path, 8, 150)).isNull());
        QCOMPARE(cache.decodeCount(), 2);
        QVERIFY(cache.cachedImage(path, 7, 150).isNull()); // 8 is recorded now

        // The id check is per file, not per size.
        QVERIFY(cache.cachedImage(path, 8, 60).isNull());
        QVERIFY(!awaited(cache.image(path, 8, 60)).isNull());
        QCOMPARE(cache.entryCount(), 2);
        QVERIFY(!cache.cachedImage(path, 8, 150).isNull());

        // Made without an id, the file has none recorded: every id hits.
        QVERIFY(!awaited(cache.image(path, std::nullopt, 150)).isNull());
        QCOMPARE(cache.decodeCount(), 4);
        QVERIFY(!cache.cachedImage(path, 7, 150).isNull());
        QVERIFY(!cache.cachedImage(path, 12, 150).isNull());
        QVERIFY(!cache.cachedImage(path, std::nullopt, 150).isNull());
    }

    void evictsLeastRecentlyUsedBySize()
    {
        ThumbnailCache cache;
        const QString a = jpeg(QStringLiteral("a.jpg")), b = jpeg(QStringLiteral("b.jpg")),
                      c = jpeg(QStringLiteral("c.jpg"));
        const QImage first = awaited(cache.image(a, 1, 100));
        QVERIFY(!first.isNull());
        // Room for two thumbnails of this size, not three.
        cache.setMaxBytes(first.sizeInBytes() * 2 + first.sizeInBytes() / 2);
        QVERIFY(!awaited(cache.image(b, 2, 100)).isNull());
        QVERIFY(!cache.cachedImage(a, 1, 100).isNull()); // a is now the most recently used
        QVERIFY(!awaited(cache.image(c, 3, 100)).isNull());

        QCOMPARE(cache.entryCount(), 2);
        QVERIFY(cache.usedBytes() <= cache.maxBytes());
        QVERIFY(!cache.cachedImage(a, 1, 100).isNull());
        QVERIFY(cache.cachedImage(b, 2, 100).isNull());
        QVERIFY(!cache.cachedImage(c, 3, 100).isNull());

        cache.setMaxBytes(0);
        QCOMPARE(cache.entryCount(), 0);
        QCOMPARE(cache.usedBytes(), 0);
    }

    // What a file can have become since its thumbnails were made.
    void changedFilesAreDecodedAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new file moved over it, as a metadata writer does") << u"replaced"_s;
        QTest::newRow("rewritten in place") << u"rewritten"_s;
        QTest::newRow("gone") << u"removed"_s;
    }

    void changedFilesAreDecodedAgain()
    {
        QFETCH(QString, change);
        ThumbnailCache cache;
        QSignalSpy changed(&cache, &ThumbnailCache::fileChanged);
        const QString path = jpeg(u"changing.jpg"_s);
        const QString other = jpeg(u"unchanged.jpg"_s);
        const QImage old = awaited(cache.image(path, 1, 100));
        QCOMPARE(old.size(), QSize(100, 50));
        QVERIFY(!awaited(cache.image(path, 1, 60)).isNull());
        QVERIFY(!awaited(cache.image(other, 2, 100)).isNull());

        const QImage green = twoColour(200, 400, Qt::green, Qt::green);
        if (change == u"replaced") {
            const QString replacement = m_dir->filePath(u"replacement.jpg"_s);
            QVERIFY(writeJpeg(replacement, green));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(replacement, path));
        } else if (change == u"rewritten") {
            QVERIFY(writeJpeg(path, green));
        } else {
            QVERIFY(QFile::remove(path));
        }

        // A lookup does not look at the file: it gives what was made.
        QCOMPARE(cache.cachedImage(path, 1, 100), old);
        QVERIFY(changed.isEmpty());

        // A check does, off this thread, and drops every size made of the
        // old file; the unchanged file keeps its thumbnail.
        // (A check that ends before it is awaited answers at once.)
        cache.checkFiles({other, path, m_dir->filePath(u"never-made.jpg"_s)});
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), waitLimit);
        QCOMPARE(QList<QVariantList>(changed), QList<QVariantList>{{path}});
        QVERIFY(cache.cachedImage(path, 1, 100).isNull());
        QVERIFY(cache.cachedImage(path, 1, 60).isNull());
        QVERIFY(!cache.cachedImage(other, 2, 100).isNull());
        QCOMPARE(cache.decodeCount(), 3);

        const QImage fresh = awaited(cache.image(path, 1, 100));
        QCOMPARE(cache.decodeCount(), 4);
        if (change == u"removed") {
            QVERIFY(fresh.isNull());
            return;
        }
        QCOMPARE(fresh.size(), QSize(50, 100));
        QVERIFY(near(fresh.pixelColor(25, 50), Qt::green));
        QCOMPARE(cache.cachedImage(path, 1, 100), fresh);
    }

    // A request looks at the file before it gives the cached thumbnail: a
    // changed file is decoded anew, and its other sizes are dropped.
    void aRequestGivesTheFileAsItIsNow()
    {
        ThumbnailCache cache;
        QSignalSpy changed(&cache, &ThumbnailCache::fileChanged);
        const QString path = jpeg(u"requested.jpg"_s);
        QVERIFY(!awaited(cache.image(path, 1, 100)).isNull());
        QVERIFY(!awaited(cache.image(path, 1, 60)).isNull());
        QVERIFY(writeJpeg(path, twoColour(200, 400, Qt::green, Qt::green)));

        const QImage fresh = awaited(cache.image(path, 1, 100));
        QCOMPARE(fresh.size(), QSize(50, 100));
        QCOMPARE(cache.decodeCount(), 3);
        QCOMPARE(QList<QVariantList>(changed), QList<QVariantList>{{path}});
        QVERIFY(cache.cachedImage(path, 1, 60).isNull());
        QCOMPARE(cache.cachedImage(path, 1, 100), fresh);
    }

    void followsExifOrientation()
    {
        ThumbnailCache cache;
        // Stored 400x200 with red on the left; orientation 6 turns it a
        // quarter clockwise, so upright it is 200x400 with red on top.
        const QString path = jpeg(QStringLiteral("turned.jpg"));
        QVERIFY(setExifOrientation(path, 6));

        const QImage thumbnail = awaited(cache.image(path, 1, 100));
        QCOMPARE(thumbnail.size(), QSize(50, 100));
        QVERIFY(near(thumbnail.pixelColor(25, 10), Qt::red));
        QVERIFY(near(thumbnail.pixelColor(25, 90), Qt::blue));

        const QImage full = awaited(cache.loadImage(path, 1000));
        QCOMPARE(full.size(), QSize(200, 400));
        QVERIFY(near(full.pixelColor(100, 20), Qt::red));
        QVERIFY(near(full.pixelColor(100, 380), Qt::blue));
    }

    void sixteenBitTiffsGetThumbnails_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("thumbnail");
        // 6000x4000 at 16 bits decodes to 137 MB, over Qt's allocation limit.
        QTest::newRow("over Qt's allocation limit") << QSize(6000, 4000) << ORIENTATION_TOPLEFT << QSize(150, 100);
        QTest::newRow("turned a quarter clockwise") << QSize(400, 200) << ORIENTATION_RIGHTTOP << QSize(75, 150);
    }

    void sixteenBitTiffsGetThumbnails()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(QSize, thumbnail);
        const QString path = m_dir->filePath(QStringLiteral("scan.tif"));
        QVERIFY(writeTiff16(path, stored.width(), stored.height(), uint16_t(orientation)));
        ThumbnailCache cache;
        const QImage made = awaited(cache.image(path, 1, 150));
        QCOMPARE(made.size(), thumbnail);
        // Red where the stored picture's left edge went: left, or on top.
        const bool turned = orientation != ORIENTATION_TOPLEFT;
        const QPoint red = turned ? QPoint(made.width() / 2, 5) : QPoint(5, made.height() / 2);
        const QPoint blue = turned ? QPoint(made.width() / 2, made.height() - 5)
                                   : QPoint(made.width() - 5, made.height() / 2);
        QVERIFY(near(made.pixelColor(red), Qt::red));
        QVERIFY(near(made.pixelColor(blue), Qt::blue));
    }

    void sixteenBitPngsGetThumbnails()
    {
        // Decoded whole to 192 MB: over Qt's own default allocation limit
        // (128 MB), within one decode's.
        QImage scan(6000, 4000, QImage::Format_RGBX64);
        scan.fill(QColor(200, 30, 30));
        const QString path = m_dir->filePath(u"scan.png"_s);
        QVERIFY(scan.save(path, "PNG"));
        scan = QImage();
        ThumbnailCache cache;
        const QImage made = awaited(cache.image(path, 1, 150));
        QCOMPARE(made.size(), QSize(150, 100));
        QVERIFY(near(made.pixelColor(75, 50), QColor(200, 30, 30)));
    }

    void unreadableFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("not an image") << QByteArray("just some words\n") << true;
        QTest::newRow("truncated JPEG header") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13) << true;
    }

    void unreadableFilesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        ThumbnailCache cache;
        const QString path = m_dir->filePath(QStringLiteral("broken.jpg"));
        if (create)
            QVERIFY(writeBytes(path, bytes));

        ThumbnailWarnings warnings;
        QVERIFY(awaited(cache.image(path, 1, 150)).isNull());
        QVERIFY(awaited(cache.image(path, 1, 150)).isNull()); // tried again, reported once
        QCOMPARE(cache.decodeCount(), 2);
        QCOMPARE(cache.entryCount(), 0);
        QCOMPARE(warnings.count(), 1);
        QVERIFY(awaited(cache.loadImage(path, 1000)).isNull());
    }

    void cancelledRequestIsNotDecoded()
    {
        ThumbnailCache cache;
        const QString path = jpeg(QStringLiteral("unwanted.jpg"));
        auto cancelled = std::make_shared<std::atomic<bool>>(true);
        QVERIFY(awaited(cache.image(path, 1, 150, cancelled)).isNull());
        QCOMPARE(cache.decodeCount(), 0);
        QCOMPARE(cache.entryCount(), 0);
        QVERIFY(awaited(cache.loadImage(path, 1000, cancelled)).isNull());
    }

    void aCacheGoneWhileDecodingLeavesNoDecodeRunning()
    {
        // More large images than decoding threads, so some wait their turn
        // when the cache goes.
        QStringList paths;
        for (int i = 0; i < QThread::idealThreadCount() + 4; ++i)
            paths << jpeg(QStringLiteral("large-%1.jpg").arg(i), {3000, 2000});
        QList<QFuture<QImage>> pending;
        QList<QFuture<void>> chained;
        int answered = 0;
        {
            ThumbnailCache cache;
            // Its threads held until every request is chained on: a decode
            // done before its request is chained on (this thread held up on
            // a busy machine) is answered at once, before the cache goes.
            QSemaphore release;
            const int threads = cache.decodingThreads().maxThreadCount();
            for (int i = 0; i < threads; ++i)
                cache.decodingThreads().start([&release] { release.acquire(); });
            for (const QString& path : paths) {
                pending << cache.image(path, std::nullopt, 150);
                // As the views chain on: the answer comes on this thread.
                chained << pending.last().then([&answered](const QImage&) { ++answered; });
            }
            const bool lastWaits = !pending.last().isFinished();
            release.release(threads);
            QVERIFY(lastWaits);
        }
        // Nothing of the cache's runs on after it: every request has ended,
        // and none of them is answered.
        QCoreApplication::processEvents();
        for (const QFuture<QImage>& future : pending) {
            QVERIFY(future.isFinished());
            QVERIFY(future.isCanceled());
        }
        for (const QFuture<void>& future : chained)
            QVERIFY(future.isCanceled());
        QCOMPARE(answered, 0);
    }

    void viewDrawsCachedThumbnailInFirstFrame()
    {
        const QString path = jpeg(QStringLiteral("view.jpg"));
        QVERIFY(!awaited(ThumbnailCache::shared().image(path, 5, 150)).isNull());

        bool loaded = false;
        ThumbnailImage view(path, 5, 150, false, Binding<bool>::to(&loaded));
        QVERIFY(!view.image().isNull()); // before it is ever shown
        QVERIFY(!loaded);
        view.resize(160, 160);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(loaded, waitLimit);
        QVERIFY(!view.showsFullSize());
        QCOMPARE(view.image().size(), QSize(150, 75));

        ThumbnailImage otherId(path, 6, 150, false);
        QVERIFY(otherId.image().isNull());
    }

    void viewOfAChangedFileShowsItAsItIsNow()
    {
        const QString path = jpeg(u"changed-view.jpg"_s);
        const QImage old = awaited(ThumbnailCache::shared().image(path, 4, 150));
        QCOMPARE(old.size(), QSize(150, 75));
        QVERIFY(writeJpeg(path, twoColour(200, 400, Qt::green, Qt::green)));

        bool loaded = false;
        ThumbnailImage view(path, 4, 150, false, Binding<bool>::to(&loaded));
        QCOMPARE(view.image(), old); // the first frame does not wait for the file
        view.resize(160, 160);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(loaded, waitLimit);
        QCOMPARE(view.image().size(), QSize(75, 150));
        QVERIFY(near(view.image().pixelColor(37, 75), Qt::green));
    }

    void viewReplacesThumbnailByUprightFullImage()
    {
        const QString path = jpeg(QStringLiteral("full.jpg"));
        QVERIFY(setExifOrientation(path, 6));
        bool loaded = false;
        ThumbnailImage view(path, 9, 100, true, Binding<bool>::to(&loaded));
        view.resize(400, 400);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.showsFullSize(), waitLimit);
        QVERIFY(loaded);
        QCOMPARE(view.image().size(), QSize(200, 400));
        // A late thumbnail does not replace the full image: once the view's
        // thumbnail is cached, a request of ours lands after the view's own.
        ThumbnailCache& cache = ThumbnailCache::shared();
        QTRY_VERIFY_WITH_TIMEOUT(!cache.cachedImage(path, 9, 100).isNull(), waitLimit);
        bool sentinelLanded = false;
        cache.image(path, 9, 100).then(&cache, [&sentinelLanded](const QImage&) { sentinelLanded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(sentinelLanded, waitLimit);
        QCOMPARE(view.image().size(), QSize(200, 400));
    }

    void viewKeepsNoMorePixelsThanItDraws()
    {
        // Far larger than the view either way.
        const QString path = jpeg(QStringLiteral("huge.jpg"), {6000, 3000});
        ThumbnailImage view(path, 3, 100, true);
        view.resize(300, 200);
        view.show();
        const auto drawn = [&view](int side) { return int(std::ceil(side * view.devicePixelRatioF())); };
        QTRY_VERIFY_WITH_TIMEOUT(view.showsFullSize(), waitLimit);
        QCOMPARE(view.image().size(), QSize(drawn(300), drawn(300) / 2));

        // Drawn larger, it is decoded again for the new size.
        view.resize(600, 400);
        QVERIFY(!view.showsFullSize());
        QTRY_VERIFY_WITH_TIMEOUT(view.showsFullSize(), waitLimit);
        QCOMPARE(view.image().size(), QSize(drawn(600), drawn(600) / 2));

        // A thumbnail with as many pixels as the view draws is the picture.
        ThumbnailImage sharp(path, 4, 800, true);
        sharp.resize(300, 200);
        sharp.show();
        QTRY_VERIFY_WITH_TIMEOUT(sharp.showsFullSize(), waitLimit);
        QCOMPARE(sharp.image().size(), QSize(800, 400));
    }

    void viewDrawsThePictureFittedAndCentred()
    {
        // Red on the left half, blue on the right; twice as wide as high.
        const QString path = jpeg(QStringLiteral("fitted.jpg"), {1600, 800});
        ThumbnailImage view(path, 2, 100, true);
        view.resize(300, 300);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.showsFullSize(), waitLimit);
        const QImage drawn = view.grab().toImage().scaled(view.size());
        const auto isRed = [](QColor c) { return c.red() > 200 && c.blue() < 60; };
        const auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60; };
        // Fitted across the whole width, 150 high, centred from 75 to 225.
        for (int y : {80, 150, 220}) {
            QVERIFY2(isRed(drawn.pixelColor(5, y)), qPrintable(QString::number(y)));
            QVERIFY2(isRed(drawn.pixelColor(145, y)), qPrintable(QString::number(y)));
            QVERIFY2(isBlue(drawn.pixelColor(155, y)), qPrintable(QString::number(y)));
            QVERIFY2(isBlue(drawn.pixelColor(294, y)), qPrintable(QString::number(y)));
        }
        for (int y : {5, 70, 230, 294}) {
            const QColor outside = drawn.pixelColor(75, y);
            QVERIFY2(!isRed(outside) && !isBlue(outside), qPrintable(QString::number(y)));
        }
    }

    void viewOfUnreadableFileShowsTintedPaddedPlaceholder()
    {
        const QString path = m_dir->filePath(QStringLiteral("nothing.jpg"));
        QVERIFY(writeBytes(path, "not an image"));
        ThumbnailImage view(path, 1, 150, true);
        QCOMPARE(view.placeholderPadding(), 0.0);
        QCOMPARE(view.effectivePlaceholderColor(), foregroundColor(view.palette(), ForegroundLevel::secondary));

        view.setPlaceholderColor(QColor(255, 0, 0));
        view.setPlaceholderPadding(20);
        ThumbnailWarnings warnings;
        view.resize(100, 100);
        view.show();
        // The failed thumbnail decode is reported; the full-size decode of the
        // same bytes, started with it, is over once ours of them is.
        QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, waitLimit);
        QVERIFY(awaited(ThumbnailCache::shared().loadImage(path, 1000)).isNull());
        QCoreApplication::processEvents();
        QVERIFY(view.image().isNull());

        const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int redInside = 0, redOutside = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor color = drawn.pixelColor(x, y);
                if (color.red() > 200 && color.green() < 60 && color.blue() < 60) {
                    const bool inside = x >= 20 && x < 80 && y >= 20 && y < 80;
                    ++(inside ? redInside : redOutside);
                }
            }
        }
        QVERIFY(redInside > 0);
        QCOMPARE(redOutside, 0);
    }

    void decodeForDestroyedViewIsDropped()
    {
        // Hold every decoding thread so the view's request is still queued
        // when the view goes away.
        QThreadPool* pool = &ThumbnailCache::shared().decodingThreads();
        QSemaphore release;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([&release] { release.acquire(); });

        const qint64 before = ThumbnailCache::shared().decodeCount();
        const QString path = jpeg(QStringLiteral("scrolled-away.jpg"));
        {
            ThumbnailImage view(path, 1, 150, true);
            view.show();
        }
        release.release(threads);
        QVERIFY(pool->waitForDone(waitLimit));
        // A later decode lands after anything the dropped request could have
        // queued.
        const QString sentinel = jpeg(QStringLiteral("sentinel.jpg"));
        QVERIFY(!awaited(ThumbnailCache::shared().image(sentinel, 2, 150)).isNull());
        QCOMPARE(ThumbnailCache::shared().decodeCount(), before + 1);
        QVERIFY(ThumbnailCache::shared().cachedImage(path, 1, 150).isNull());
    }

};

QTEST_MAIN(ThumbnailTests)
#include "ThumbnailTests.moc"
