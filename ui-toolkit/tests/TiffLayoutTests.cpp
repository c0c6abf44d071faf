#include "TestImages.h"
#include "TestTiff.h"
#include "ThumbnailCache.h"
#include "TiffStripStream.h"

#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <memory>
#include <random>
#include <vector>

using namespace TestImages;
using namespace Qt::StringLiterals;

namespace {

// A scan-like picture with grain (so that compressed data is as varied as a
// real scan's) over a red-to-blue gradient, stored as `layout` says. The same
// seed gives the same picture in every layout.
bool writeScan(const QString& path, int width, int height, const TiffLayout& layout)
{
    std::minstd_rand random(11);
    std::uniform_int_distribution<int> grain(-2500, 2500);
    return writeTiff(path, width, height, layout, [&](int y, void* row) {
        for (int x = 0; x < width; ++x) {
            const int red = (width - x) * 65535 / width;
            const int values[3] = {red, y * 65535 / height, 65535 - red};
            for (int sample = 0; sample < layout.samples; ++sample) {
                const int value = std::clamp(values[sample] + grain(random), 0, 65535) >> (16 - layout.bits);
                const size_t at = size_t(x) * layout.samples + size_t(sample);
                if (layout.bits == 16)
                    static_cast<uint16_t*>(row)[at] = uint16_t(value);
                else
                    static_cast<uint8_t*>(row)[at] = uint8_t(value);
            }
        }
    });
}

} // namespace

// How a TIFF scan's rows are stored changes nothing of its thumbnail; a scan
// in one strip is read in pieces too (its peak memory is measured by the
// thumbnail benchmark).
class TiffLayoutTests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void aScanInOneStripGetsTheThumbnailOfOneInStrips_data()
    {
        QTest::addColumn<TiffLayout>("layout");
        const uint32_t one = 100000;
        QTest::newRow("uncompressed") << TiffLayout{one};
        QTest::newRow("Deflate with differencing")
            << TiffLayout{one, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL};
        QTest::newRow("LZW with differencing") << TiffLayout{one, COMPRESSION_LZW, PREDICTOR_HORIZONTAL};
        QTest::newRow("LZW") << TiffLayout{one, COMPRESSION_LZW};
        QTest::newRow("LZW, big-endian") << TiffLayout{one, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, true};
        QTest::newRow("PackBits, big-endian") << TiffLayout{one, COMPRESSION_PACKBITS, PREDICTOR_NONE, true};
        QTest::newRow("8-bit grey, Deflate")
            << TiffLayout{one, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, false, 8, 1};
    }

    void aScanInOneStripGetsTheThumbnailOfOneInStrips()
    {
        QFETCH(TiffLayout, layout);
        // Over a megabyte of samples, so that LZW fills its table again and again.
        const int width = 900, height = 600;
        TiffLayout strips = layout;
        strips.rowsPerStrip = 16;
        strips.compression = COMPRESSION_NONE;
        strips.predictor = PREDICTOR_NONE;
        const QString single = m_dir->filePath(u"single.tif"_s);
        const QString striped = m_dir->filePath(u"striped.tif"_s);
        QVERIFY(writeScan(single, width, height, layout));
        QVERIFY(writeScan(striped, width, height, strips));

        // Compressed, it is read in pieces here, row for row as libtiff
        // reads it whole.
        TIFF* tiff = TIFFOpen(QFile::encodeName(single).constData(), "rm");
        QVERIFY(tiff);
        const std::unique_ptr<TiffStripStream> stream = TiffStripStream::open(tiff, single);
        QCOMPARE(bool(stream), layout.compression != COMPRESSION_NONE);
        if (stream) {
            TIFF* whole = TIFFOpen(QFile::encodeName(single).constData(), "rm");
            std::vector<unsigned char> ours(size_t(TIFFScanlineSize64(tiff)));
            std::vector<unsigned char> theirs(ours.size());
            for (int y = 0; y < height; ++y) {
                QVERIFY(stream->readRow(ours.data()));
                QVERIFY(TIFFReadScanline(whole, theirs.data(), uint32_t(y), 0) >= 0);
                QVERIFY2(ours == theirs, qPrintable(u"row %1"_s.arg(y)));
            }
            QVERIFY(!stream->readRow(ours.data())); // nothing after the last row
            TIFFClose(whole);
        }
        TIFFClose(tiff);

        const QImage expected = ThumbnailCache::createThumbnail(striped, 150);
        QCOMPARE(expected.size(), QSize(150, 100));
        const QImage thumbnail = ThumbnailCache::createThumbnail(single, 150);
        QCOMPARE(thumbnail.size(), expected.size());
        QCOMPARE(thumbnail, expected);
        // The picture, not a blank: red on the left, blue on the right.
        if (layout.samples == 3) {
            QVERIFY(near(thumbnail.pixelColor(3, 50), QColor(250, 128, 5), 30));
            QVERIFY(near(thumbnail.pixelColor(146, 50), QColor(5, 128, 250), 30));
        }
    }
};

QTEST_MAIN(TiffLayoutTests)
#include "TiffLayoutTests.moc"
