#include "AwaitedImage.h"
#include "SettlingPaths.h"
#include "TestImages.h"
#include "ThumbnailCache.h"
#include "ThumbnailImage.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestImages;
using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

QSize thumbnailOf(QSize stored)
{
    return stored.scaled(150, 150, Qt::KeepAspectRatio);
}

} // namespace

// The cache follows what happens to its files on disk: a file read before it
// was whole is read again once it has changed, however its decode went.
class ThumbnailChangeTests : public QObject {
    Q_OBJECT

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // What a scan's first pieces give: nothing (a TIFF's directory comes
    // last, a JPEG's header is not all there) or the top of the picture over
    // grey (a JPEG cut in its picture data). Neither is kept once the file
    // is whole.
    void aFileReadBeforeItWasWholeIsReadAgainOnceChanged_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("written");
        QTest::addColumn<bool>("givesPart");
        QTest::newRow("TIFF, its first half") << QByteArray("tiff") << 0.5 << false;
        QTest::newRow("JPEG, its header cut") << QByteArray("jpeg") << 0.0005 << false;
        QTest::newRow("JPEG, its first half") << QByteArray("jpeg") << 0.5 << true;
        QTest::newRow("not there yet") << QByteArray("jpeg") << 0.0 << false;
    }

    void aFileReadBeforeItWasWholeIsReadAgainOnceChanged()
    {
        QFETCH(QByteArray, format);
        QFETCH(double, written);
        QFETCH(bool, givesPart);
        const QByteArray whole = encoded(redOverBlue(300, 400), format.constData());
        QVERIFY(whole.size() > 2000);
        const QString scan = path(u"scan."_s + QString::fromLatin1(format));
        if (written > 0)
            QVERIFY(writeBytes(scan, whole.left(qsizetype(whole.size() * written))));
        const QString other = path(u"other.jpg"_s);
        QVERIFY(writeJpeg(other, redOverBlue(30, 40)));

        ThumbnailCache cache;
        QSignalSpy changed(&cache, &ThumbnailCache::fileChanged);
        const QImage early = awaited(cache.image(scan, 1, 150));
        QCOMPARE(!early.isNull(), givesPart);
        if (givesPart) {
            QVERIFY(near(early.pixelColor(50, 10), Qt::red));
            QVERIFY(!near(early.pixelColor(50, 140), Qt::blue));
        }
        QVERIFY(!awaited(cache.image(other, 2, 150)).isNull());

        // Unchanged, it is not asked for again: the check that finds the
        // other file changed has looked at it too.
        // (Another size, so that the file is another whatever the clock's grain.)
        QVERIFY(writeJpeg(other, redOverBlue(80, 40)));
        cache.checkFiles({scan, other});
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), waitLimit);
        QCOMPARE(QList<QVariantList>(changed), QList<QVariantList>{{other}});

        QVERIFY(writeBytes(scan, whole));
        changed.clear();
        cache.checkFiles({scan});
        QTRY_COMPARE_WITH_TIMEOUT(QList<QVariantList>(changed), QList<QVariantList>{{scan}}, waitLimit);
        QVERIFY(cache.cachedImage(scan, 1, 150).isNull());
        const QImage thumbnail = awaited(cache.image(scan, 1, 150));
        QCOMPARE(thumbnail.size(), thumbnailOf({300, 400}));
        QVERIFY(near(thumbnail.pixelColor(56, 10), Qt::red));
        QVERIFY(near(thumbnail.pixelColor(56, 140), Qt::blue));
    }

    // A file written in pieces, each piece heard of, is checked once, after
    // it has been left alone for a moment.
    void aFileHeardOfManyTimesIsCheckedOnceSettled()
    {
        const QString scan = path(u"written.jpg"_s);
        QVERIFY(writeJpeg(scan, redOverBlue(300, 400)));
        ThumbnailCache cache;
        QVERIFY(!awaited(cache.image(scan, 1, 150)).isNull());
        QSignalSpy changed(&cache, &ThumbnailCache::fileChanged);
        QVERIFY(writeJpeg(scan, redOverBlue(400, 200)));
        for (int piece = 0; piece < 20; ++piece)
            cache.fileChangedOnDisk(scan);
        QCOMPARE(cache.settlingCount(), 1);
        QVERIFY(!cache.cachedImage(scan, 1, 150).isNull());

        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, waitLimit);
        QCOMPARE(changed.first().first().toString(), scan);
        QCOMPARE(cache.settlingCount(), 0);
        QCOMPARE(awaited(cache.image(scan, 1, 150)).size(), thumbnailOf({400, 200}));
    }

    // A folder that was away (moved, or on a drive unplugged) is back: its
    // files are checked, those that could not be read while it was away
    // and those read before, whatever happened to them meanwhile.
    void aFolderBackHasEveryFileBelowItChecked()
    {
        const QString roll = path(u"Roll"_s);
        QVERIFY(QDir().mkpath(roll + u"/edits"_s));
        const QString first = roll + u"/one.jpg"_s;
        const QString inside = roll + u"/edits/two.jpg"_s;
        const QString beside = path(u"Roll 2/three.jpg"_s);
        QVERIFY(QDir().mkpath(path(u"Roll 2"_s)));
        for (const QString& scan : {first, inside, beside})
            QVERIFY(writeJpeg(scan, redOverBlue(300, 400)));
        ThumbnailCache cache;
        QVERIFY(!awaited(cache.image(inside, 2, 150)).isNull());
        QVERIFY(!awaited(cache.image(beside, 3, 150)).isNull());

        const QString away = path(u"Away"_s);
        QVERIFY(QDir().rename(roll, away));
        QVERIFY(awaited(cache.image(first, 1, 150)).isNull()); // asked for while away
        QVERIFY(QFile::remove(beside));
        QSignalSpy changed(&cache, &ThumbnailCache::fileChanged);
        QVERIFY(QDir().rename(away, roll));
        QVERIFY(writeJpeg(inside, redOverBlue(400, 200))); // rewritten meanwhile

        cache.folderChangedOnDisk(roll);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, waitLimit);
        QSet<QString> heard;
        for (const QVariantList& arguments : std::as_const(changed))
            heard.insert(arguments.first().toString());
        // Roll 2 shares the name's start, not the folder.
        QCOMPARE(heard, (QSet<QString>{first, inside}));
        QCOMPARE(awaited(cache.image(first, 1, 150)).size(), thumbnailOf({300, 400}));
        QCOMPARE(awaited(cache.image(inside, 2, 150)).size(), thumbnailOf({400, 200}));
    }

    // A viewer opened on a scan still being written shows it once it is
    // whole, its larger picture too.
    void aViewShowsItsFileAgainOnceItChanged()
    {
        const QString scan = path(u"viewed.jpg"_s);
        const QByteArray whole = encoded(redOverBlue(600, 800), "jpeg");
        QVERIFY(writeBytes(scan, whole.left(whole.size() / 2)));
        ThumbnailImage view(scan, 1, 100, true);
        view.resize(300, 400);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.showsFullSize(), waitLimit);
        QVERIFY(!near(view.image().pixelColor(view.image().width() / 2, view.image().height() * 9 / 10), Qt::blue));

        QVERIFY(writeBytes(scan, whole));
        ThumbnailCache::shared().fileChangedOnDisk(scan);
        QTRY_VERIFY_WITH_TIMEOUT(view.showsFullSize()
                && near(view.image().pixelColor(view.image().width() / 2, view.image().height() * 9 / 10), Qt::blue),
            waitLimit);
        QVERIFY(view.image().width() > 100);
    }

    void settlingHandsEachPathOnOnceItIsQuiet()
    {
        SettlingPaths settling(std::chrono::milliseconds(200));
        QSignalSpy settled(&settling, &SettlingPaths::settled);
        for (int mention = 0; mention < 5; ++mention) {
            settling.add(u"/scans/a.tif"_s);
            settling.add(u"/scans/b.tif"_s);
        }
        settling.add(u"/scans/a.tif"_s);
        QCOMPARE(settling.waitingCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(settling.waitingCount(), 0, waitLimit);
        QStringList handedOn;
        for (const QVariantList& arguments : std::as_const(settled))
            handedOn += arguments.first().toStringList();
        handedOn.sort();
        QCOMPARE(handedOn, (QStringList{u"/scans/a.tif"_s, u"/scans/b.tif"_s}));

        // Heard of again later, a path is handed on again.
        settled.clear();
        settling.add(u"/scans/a.tif"_s);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitLimit);
        QCOMPARE(settled.first().first().toStringList(), QStringList{u"/scans/a.tif"_s});
    }
};

QTEST_MAIN(ThumbnailChangeTests)
#include "ThumbnailChangeTests.moc"
