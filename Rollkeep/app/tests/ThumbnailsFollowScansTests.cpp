#include "AppTestCase.h"
#include "AppTestFolders.h"
#include "TestImages.h"
#include "TestTiff.h"

#include "ActivityManager.h"
#include "ContentView.h"
#include "FilmRoll.h"
#include "MainWindow.h"
#include "PhotoTable.h"
#include "PhotoTableModel.h"
#include "PhotoThumbnailDelegate.h"
#include "RollManager.h"
#include "RollView.h"
#include "ThumbnailCache.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace TestImages;
using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 20000;

// A 16-bit scan as a scanner writes it: rows in strips, the directory last.
QByteArray tiffScan(const QString& scratch, int width, int height)
{
    const bool written = writeTiff(scratch, width, height, TiffLayout{}, [&](int y, void* row) {
        auto* samples = static_cast<uint16_t*>(row);
        for (int x = 0; x < width; ++x) {
            samples[size_t(x) * 3] = y < height / 2 ? 65535 : 0;
            samples[size_t(x) * 3 + 1] = 0;
            samples[size_t(x) * 3 + 2] = y < height / 2 ? 0 : 65535;
        }
    });
    QFile file(scratch);
    return written && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the picture is red above and blue below.
bool isRedOverBlue(const QImage& image)
{
    return !image.isNull() && near(image.pixelColor(image.width() / 2, image.height() / 5), Qt::red)
        && near(image.pixelColor(image.width() / 2, image.height() * 4 / 5), Qt::blue);
}

} // namespace

// A scan's thumbnail in the photo table follows its file on disk, through
// the real folder watcher: written slowly, rewritten in place, or in a
// folder that goes away and comes back.
class ThumbnailsFollowScansTests : public AppTestCase {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        AppTestCase::init();
        QVERIFY(showActiveMainWindow());
    }

    void cleanup()
    {
        m_arrived.reset();
        AppTestCase::cleanup();
    }

    // Seen: a scanner writing a TIFF 1 MB at a time; the row appears with
    // the first piece, and the placeholder stayed for the rest of the run.
    // A JPEG written in place in pieces showed a top strip over grey.
    void aScanWrittenInPiecesIsDrawnOnceItIsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("pieceSize");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("TIFF written 1 MB at a time") << u"scan.tif"_s << qsizetype(1024 * 1024) << false;
        QTest::newRow("JPEG written in place in small pieces") << u"scan.jpg"_s << qsizetype(2048) << false;
        QTest::newRow("JPEG rewritten in place in small pieces") << u"scan.jpg"_s << qsizetype(2048) << true;
    }

    void aScanWrittenInPiecesIsDrawnOnceItIsWhole()
    {
        QFETCH(QString, name);
        QFETCH(qsizetype, pieceSize);
        QFETCH(bool, rewritten);
        const QString folder = watchedRoll(u"Slow Scanner"_s);
        const QString scan = folder + u'/' + name;
        const QByteArray bytes = name.endsWith(u".tif"_s)
            ? tiffScan(m_data->filePath(u"scratch.tif"_s), 1200, 900)
            : encoded(redOverBlue(600, 800), "jpeg");
        QVERIFY(bytes.size() > 4 * pieceSize);
        if (rewritten) {
            // The scan as it was first written, drawn.
            QFile first(scan);
            QVERIFY(first.open(QIODevice::WriteOnly));
            QImage green(800, 600, QImage::Format_RGB32);
            green.fill(Qt::green);
            first.write(encoded(green, "jpeg"));
            first.close();
            QTRY_VERIFY_WITH_TIMEOUT(near(thumbnailColour(scan), Qt::green), waitLimit);
        }

        QFile file(scan);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
            QVERIFY(file.write(bytes.mid(at, pieceSize)) > 0);
            QVERIFY(file.flush());
            // The table has drawn what the first piece gave (nothing, or a
            // part) before the rest comes.
            if (at == 0 && !rewritten)
                QTRY_VERIFY_WITH_TIMEOUT(arrivedFor(scan), waitLimit);
            QTest::qWait(60);
        }
        file.close();

        QTRY_VERIFY_WITH_TIMEOUT(isRedOverBlue(cachedThumbnail(scan)), waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(drawnRedOverBlue(scan), waitLimit);
    }

    // Its photos' thumbnails were asked for while the folder was away (the
    // application came to the foreground, which checks them): they cannot
    // be read then, and are drawn again once the folder is back.
    void aFolderThatComesBackHasItsThumbnailsDrawnAgain_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("moved away and back") << false;
        QTest::newRow("deleted and restored slowly") << true;
    }

    void aFolderThatComesBackHasItsThumbnailsDrawnAgain()
    {
        QFETCH(bool, deleted);
        const QString folder = m_data->filePath(u"Roll 7"_s);
        QVERIFY(QDir().mkpath(folder));
        const QByteArray jpeg = encoded(redOverBlue(600, 800), "jpeg");
        const QStringList scans{folder + u"/one.jpg"_s, folder + u"/two.jpg"_s};
        for (const QString& scan : scans) {
            QFile file(scan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(jpeg);
        }
        watchedRoll(folder);
        for (const QString& scan : scans)
            QTRY_VERIFY_WITH_TIMEOUT(drawnRedOverBlue(scan), waitLimit);

        // Out of its parent: a folder renamed within it is followed by its roll.
        QVERIFY(QDir().mkpath(m_data->filePath(u"Elsewhere"_s)));
        const QString away = m_data->filePath(u"Elsewhere/Roll 7"_s);
        if (deleted)
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QDir().rename(folder, away));
        m_arrived->clear();
        ThumbnailCache::shared().checkFiles(scans);
        // The rows the roll keeps meanwhile are drawn with the placeholder.
        for (const QString& scan : scans)
            QTRY_VERIFY_WITH_TIMEOUT(rowOf(scan) < 0 || arrivedFor(scan), waitLimit);

        m_arrived->clear();
        if (deleted) {
            // Copied back from the backup one piece at a time: the table
            // reads the first scan before it is whole.
            QVERIFY(QDir().mkpath(folder));
            for (const QString& scan : scans) {
                QFile file(scan);
                QVERIFY(file.open(QIODevice::WriteOnly));
                for (qsizetype at = 0; at < jpeg.size(); at += 2048) {
                    QVERIFY(file.write(jpeg.mid(at, 2048)) > 0);
                    QVERIFY(file.flush());
                    if (at == 0 && scan == scans.first())
                        QTRY_VERIFY_WITH_TIMEOUT(arrivedFor(scan), waitLimit);
                    QTest::qWait(40);
                }
            }
        } else {
            QVERIFY(QDir().rename(away, folder));
        }

        for (const QString& scan : scans) {
            QTRY_VERIFY_WITH_TIMEOUT(isRedOverBlue(cachedThumbnail(scan)), waitLimit);
            QTRY_VERIFY_WITH_TIMEOUT(drawnRedOverBlue(scan), waitLimit);
        }
    }

private:
    PhotoTable* table() const { return m_app->mainWindow()->contentView()->rollView()->table(); }

    // A new roll for the folder (made when missing), watched and selected.
    // Gives the folder.
    QString watchedRoll(const QString& folderOrName)
    {
        const QString folder = QDir::isAbsolutePath(folderOrName) ? folderOrName : m_data->filePath(folderOrName);
        QDir().mkpath(folder);
        QFuture<FilmRoll> made = m_app->rollManager().addRoll(folder, FileSource::filmScanner);
        if (!QTest::qWaitFor([&] { return made.isFinished(); }, waitLimit) || made.resultCount() == 0) {
            qWarning("no roll made for %s", qPrintable(folder));
            return folder;
        }
        const std::optional<qint64> rollID = made.result().id;
        m_app->activityManager().selectRollID(rollID);
        // Each roll has a table of its own.
        if (!QTest::qWaitFor([&] { return table()->rollID() == rollID; }, waitLimit))
            qWarning("the roll's table is not shown");
        m_arrived = std::make_unique<QSignalSpy>(table()->thumbnailDelegate(), &PhotoThumbnailDelegate::thumbnailArrived);
        return folder;
    }

    int rowOf(const QString& scan) const
    {
        QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(PhotoTableModel::pathRole).toString() == scan)
                return row;
        }
        return -1;
    }

    QImage cachedThumbnail(const QString& scan) const
    {
        const int row = rowOf(scan);
        if (row < 0)
            return {};
        const qint64 id = table()->model()->index(row, 0).data(PhotoTableModel::photoIDRole).toLongLong();
        return ThumbnailCache::shared().cachedImage(scan, id, PhotoThumbnailDelegate::maxSize);
    }

    QColor thumbnailColour(const QString& scan) const
    {
        const QImage thumbnail = cachedThumbnail(scan);
        return thumbnail.isNull() ? QColor() : thumbnail.pixelColor(thumbnail.rect().center());
    }

    // Whether the row's cell shows the picture, red above blue, not the
    // placeholder.
    bool drawnRedOverBlue(const QString& scan) const
    {
        const int row = rowOf(scan);
        if (row < 0)
            return false;
        PhotoTable* photos = table();
        photos->scrollTo(photos->model()->index(row, PhotoTableModel::thumbnail));
        const QRect cell = photos->visualRect(photos->model()->index(row, PhotoTableModel::thumbnail));
        const QImage drawn = photos->viewport()->grab(cell).toImage();
        const QPoint centre = drawn.rect().center();
        const int reach = drawn.height() / 5;
        return near(drawn.pixelColor(centre.x(), centre.y() - reach), Qt::red)
            && near(drawn.pixelColor(centre.x(), centre.y() + reach), Qt::blue);
    }

    bool arrivedFor(const QString& scan) const
    {
        for (const QVariantList& arguments : std::as_const(*m_arrived)) {
            if (arguments.first().toString() == scan)
                return true;
        }
        return false;
    }

    std::unique_ptr<QSignalSpy> m_arrived;
};

int main(int argc, char* argv[])
{
    AppTestFolders folders;
    QApplication application(argc, argv);
    ThumbnailsFollowScansTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ThumbnailsFollowScansTests.moc"
