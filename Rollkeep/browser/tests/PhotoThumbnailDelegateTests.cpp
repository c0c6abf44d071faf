#include "BrowserTestCase.h"
#include "PhotoTable.h"
#include "PhotoTableModel.h"
#include "PhotoThumbnailDelegate.h"
#include "ThumbnailCache.h"

#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

// The colour BrowserTestCatalogue paints its scans.
const QColor scanColour(120, 90, 60);

bool near(const QColor& colour, const QColor& wanted)
{
    return qAbs(colour.red() - wanted.red()) < 30 && qAbs(colour.green() - wanted.green()) < 30
        && qAbs(colour.blue() - wanted.blue()) < 30;
}

// Puts a new picture in the scan's place as a metadata writer does: written
// beside it, then moved over it.
bool replaceScan(const QString& path, const QColor& colour)
{
    QImage image(300, 600, QImage::Format_RGB32);
    image.fill(colour);
    const QString written = path + u".new"_s;
    return image.save(written, "JPEG") && QFile::remove(path) && QFile::rename(written, path);
}

} // namespace

class PhotoThumbnailDelegateTests : public BrowserTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        m_table.reset();
        BrowserTestCase::cleanup();
    }

    // Drawing the table looks at no scan: a scan gone after its thumbnail
    // was made is still drawn from the cache, until the photo list says the
    // photo changed; then the file is looked at, off the GUI thread.
    void cachedThumbnailsAreDrawnWithoutLookingAtTheScans()
    {
        BrowserTestCatalogue& c = *m_catalogue;
        const FilmRoll roll = c.collection(u"Pictures"_s);
        FilmPhoto photo = c.photo(roll, u"scan.jpg"_s, { 600, 300 });
        PhotoTable* table = tableWithThumbnailCached(roll.id);
        QVERIFY(!cached(*table).isNull());
        QCOMPARE(table->thumbnailDelegate()->pendingCount(), 0);
        QVERIFY(near(drawnColour(*table), scanColour));

        QVERIFY(QFile::remove(photo.url));
        table->viewport()->repaint();
        QVERIFY(near(drawnColour(*table), scanColour));
        QVERIFY(!cached(*table).isNull());
        QCOMPARE(table->thumbnailDelegate()->pendingCount(), 0);

        photo.focalLength = 50;
        c.save(photo);
        QTRY_VERIFY_WITH_TIMEOUT(cached(*table).isNull(), waitLimit);
        // Asked for again, it cannot be made: the placeholder is drawn.
        QTRY_COMPARE_WITH_TIMEOUT(table->thumbnailDelegate()->pendingCount(), 0, waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(!near(drawnColour(*table), scanColour), waitLimit);
    }

    // A write that ends has the table look at its scans again: the scan
    // exiftool rewrote gets a new thumbnail.
    void aScanRewrittenByAMetadataWriteGetsANewThumbnail()
    {
        BrowserTestCatalogue& c = *m_catalogue;
        const FilmRoll roll = c.collection(u"Written"_s);
        FilmPhoto photo = c.photo(roll, u"written.jpg"_s, { 600, 300 });
        photo.focalLength = 50;
        c.save(photo);
        PhotoTable* table = tableWithThumbnailCached(roll.id);
        QVERIFY(!cached(*table).isNull());
        QCOMPARE(table->thumbnailDelegate()->pendingCount(), 0);
        const qint64 before = cached(*table).cacheKey();
        const FileStamp unwritten = FileStamp::of(photo.url);

        c.activity->writeMetadata(*roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(!c.activity->isWriting(roll.id), 60000);
        QVERIFY(!c.activity->latestError());
        QVERIFY(FileStamp::of(photo.url) != unwritten);
        QTRY_VERIFY_WITH_TIMEOUT(!cached(*table).isNull() && cached(*table).cacheKey() != before, waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(near(drawnColour(*table), scanColour), waitLimit);
    }

    // A scan another program put in place under the same name is drawn
    // anew when its roll is shown again, though its old thumbnail is cached.
    void aScanReplacedUnderItsNameIsDrawnAnewWhenShownAgain()
    {
        BrowserTestCatalogue& c = *m_catalogue;
        const FilmRoll roll = c.collection(u"Replaced"_s);
        const FilmPhoto photo = c.photo(roll, u"replaced.jpg"_s, { 600, 300 });
        PhotoTable* table = tableWithThumbnailCached(roll.id);
        QVERIFY(!cached(*table).isNull());
        QCOMPARE(table->thumbnailDelegate()->pendingCount(), 0);
        m_table.reset();

        const QColor green(40, 200, 40);
        QVERIFY(replaceScan(photo.url, green));
        table = shownTable(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(near(drawnColour(*table), green), waitLimit);
        QCOMPARE(cached(*table).size(), QSize(75, 150));
    }

    // Back from another program, where a scan may have been replaced under
    // its name, the table has its scans checked.
    void aScanReplacedWhileAwayIsDrawnAnewOnReturn()
    {
        BrowserTestCatalogue& c = *m_catalogue;
        const FilmRoll roll = c.collection(u"Away"_s);
        const FilmPhoto photo = c.photo(roll, u"away.jpg"_s, { 600, 300 });
        PhotoTable* table = tableWithThumbnailCached(roll.id);
        QVERIFY(!cached(*table).isNull());
        QCOMPARE(table->thumbnailDelegate()->pendingCount(), 0);

        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        const QColor green(40, 200, 40);
        QVERIFY(replaceScan(photo.url, green));
        table->viewport()->repaint();
        QVERIFY(near(drawnColour(*table), scanColour));
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY_WITH_TIMEOUT(near(drawnColour(*table), green), waitLimit);
    }

private:
    PhotoTable* shownTable(std::optional<qint64> rollID)
    {
        auto* table = new PhotoTable(m_catalogue->context, rollID);
        m_table.reset(table);
        table->resize(900, 300);
        QSignalSpy filled(table, &PhotoTable::filled);
        table->show();
        if (!QTest::qWaitForWindowExposed(table) || !(filled.count() > 0 || filled.wait(waitLimit)))
            qWarning("table not filled");
        return table;
    }

    // The table shown, once its first row's thumbnail is cached and no
    // other is being made.
    PhotoTable* tableWithThumbnailCached(std::optional<qint64> rollID)
    {
        PhotoTable* table = shownTable(rollID);
        const auto ready = [table] {
            return !cached(*table).isNull() && table->thumbnailDelegate()->pendingCount() == 0;
        };
        if (!QTest::qWaitFor(ready, waitLimit))
            qWarning("no thumbnail cached");
        return table;
    }

    // The first row's cached thumbnail.
    static QImage cached(const PhotoTable& table)
    {
        const QModelIndex row = table.model()->index(0, PhotoTableModel::thumbnail);
        return ThumbnailCache::shared().cachedImage(row.data(PhotoTableModel::pathRole).toString(),
            row.data(PhotoTableModel::photoIDRole).toLongLong(), PhotoThumbnailDelegate::maxSize);
    }

    // The colour at the centre of the first row's thumbnail cell, drawn now.
    static QColor drawnColour(PhotoTable& table)
    {
        const QRect cell = table.visualRect(table.model()->index(0, PhotoTableModel::thumbnail));
        const QImage drawn = table.viewport()->grab(cell).toImage();
        return drawn.pixelColor(drawn.rect().center());
    }

    std::unique_ptr<PhotoTable> m_table;
};

QTEST_MAIN(PhotoThumbnailDelegateTests)
#include "PhotoThumbnailDelegateTests.moc"
