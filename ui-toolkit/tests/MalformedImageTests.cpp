#include "AwaitedImage.h"
#include "CraftedPng.h"
#include "CraftedTiff.h"
#include "ReducedImageReader.h"
#include "TestImages.h"
#include "TestTiff.h"
#include "ThumbnailCache.h"
#include "ThumbnailWarnings.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <cstring>
#include <memory>

using namespace TestImages;
using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

// TIFF LZW codes of 9 bits, most significant bit first, as a strip holds
// them before the table grows.
QByteArray lzwCodes(std::initializer_list<int> codes)
{
    QByteArray bytes;
    quint32 bits = 0;
    int count = 0;
    for (const int code : codes) {
        bits = (bits << 9) | quint32(code);
        count += 9;
        while (count >= 8) {
            count -= 8;
            bytes.append(char((bits >> count) & 0xFF));
        }
    }
    if (count > 0)
        bytes.append(char((bits << (8 - count)) & 0xFF));
    return bytes;
}

QByteArray deflated(const QByteArray& bytes)
{
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray packed(qsizetype(length), '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                 uLong(bytes.size())) != Z_OK)
        return {};
    packed.resize(qsizetype(length));
    return packed;
}

// `chunk` `times` over, deflated a chunk at a time.
QByteArray deflatedRepeats(const QByteArray& chunk, int times)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    QByteArray packed;
    QByteArray piece(1 << 16, '\0');
    for (int i = 0; i < times; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        stream.avail_in = uInt(chunk.size());
        const int flush = i + 1 == times ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(piece.data());
            stream.avail_out = uInt(piece.size());
            deflate(&stream, flush);
            packed.append(piece.constData(), piece.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return packed;
}

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

// A real JPEG whose frame header says it is `size`: its picture data is that
// of a small picture. A progressive one is followed by `padding` bytes.
QByteArray jpegClaiming(QSize size, bool progressive = false, qsizetype padding = 0)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(twoColour(64, 48)))
        return {};
    jpeg.append(padding, '\0');
    const qsizetype frame = jpeg.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    if (frame < 0)
        return {};
    // Marker, length, precision, then the height and the width.
    putBigEndian(jpeg, frame + 5, quint32(size.height()), 2);
    putBigEndian(jpeg, frame + 7, quint32(size.width()), 2);
    return jpeg;
}

// `jpeg` with `bytes` just before its frame header.
QByteArray withBytesBeforeFrame(QByteArray jpeg, const QByteArray& bytes)
{
    const qsizetype baseline = jpeg.indexOf("\xFF\xC0");
    const qsizetype frame = baseline >= 0 ? baseline : jpeg.indexOf("\xFF\xC2");
    if (frame < 0)
        return {};
    return jpeg.insert(frame, bytes);
}

// `jpeg` with a stray byte before its frame header, which libjpeg passes
// over with a warning.
QByteArray withStrayByteBeforeFrame(const QByteArray& jpeg)
{
    return withBytesBeforeFrame(jpeg, QByteArray(1, '\x20'));
}

// An APP1 segment whose length is 0, and a comment whose length is 1: each
// shorter than its own length field. libjpeg reads on just after the field.
const QByteArray emptyApp1("\xFF\xE1\x00\x00", 4);
const QByteArray emptyComment("\xFF\xFE\x00\x01", 4);

// A real PNG whose header says it is `size`, its checksum mended.
QByteArray pngClaiming(QSize size)
{
    QByteArray png = encoded(twoColour(64, 48), "png");
    const qsizetype header = png.indexOf("IHDR");
    if (header < 0)
        return {};
    putBigEndian(png, header + 4, quint32(size.width()), 4);
    putBigEndian(png, header + 8, quint32(size.height()), 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + header), 17);
    putBigEndian(png, header + 17, quint32(crc), 4);
    return png;
}

// A real PNG followed by a text chunk that claims `length` bytes, the file
// ending a few bytes into it.
QByteArray pngWithTextChunkAfterPicture(quint32 length)
{
    QByteArray png = encoded(twoColour(64, 48), "png");
    const qsizetype end = png.indexOf("IEND");
    if (end < 4)
        return {};
    png.truncate(end - 4);
    QByteArray chunk(4, '\0');
    putBigEndian(chunk, 0, length, 4);
    return png + chunk + QByteArray("tEXtComment\0a few words", 23);
}

// An 8-bit grey TIFF of `size` pixels, every one of them 0, in one LZW strip,
// as libtiff writes it.
QByteArray lzwTiffOfZeros(QSize size)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zeros.tif"_s);
    const TiffLayout layout{uint32_t(size.height()), COMPRESSION_LZW, PREDICTOR_NONE, false, 8, 1};
    if (!dir.isValid() || !writeTiff(path, size.width(), size.height(), layout, [&](int, void* row) {
            std::memset(row, 0, size_t(size.width()));
        }))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Files that claim more than they hold, or hold data that breaks its own
// rules, as a damaged card or a hostile file does. Each is read through the
// cache as a view asks for it: it gives the placeholder, is reported once,
// and is read again once it has changed. Run under AddressSanitizer, the
// test's environment also makes any allocation larger than one decode may
// take, and the process growing past a bound, fail the test.
class MalformedImageTests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void aMalformedFileGivesThePlaceholderAndIsReadAgainOnceChanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray twelve(12, '\x40');
        QTest::newRow("width of 1,660,944,472 in a tiny file")
            << u"wide.tif"_s << craftedTiff(stripEntries(1'660'944'472u, 1, 8, 3, COMPRESSION_NONE, 1, 12), twelve);
        QTest::newRow("width of 2^32-1")
            << u"widest.tif"_s << craftedTiff(stripEntries(0xFFFF'FFFFu, 1, 8, 3, COMPRESSION_NONE, 1, 12), twelve);
        QTest::newRow("height of 4,000,000,000 in one strip")
            << u"tall.tif"_s
            << craftedTiff(stripEntries(4, 4'000'000'000u, 8, 3, COMPRESSION_NONE, 4'000'000'000u, 12), twelve);
        QTest::newRow("height of 2,000,000,000 in one LZW strip")
            << u"tall-lzw.tif"_s
            << craftedTiff(stripEntries(400, 2'000'000'000u, 16, 3, COMPRESSION_LZW, 2'000'000'000u, 4096),
                           lzwCodes({256, 65, 65, 259}).leftJustified(4096, '\0'));
        // Data enough for its two rows, but where each of its 60 million
        // columns goes and one row of them would take 300 MB.
        QByteArray sparse(1'000'000, '\0');
        for (qsizetype at = 0; at < sparse.size(); at += 100)
            sparse[at] = char(at % 251);
        const QByteArray wideRows = deflatedRepeats(sparse, 120);
        QTest::newRow("width of 60,000,000 in two Deflate rows its file holds")
            << u"wide-rows.tif"_s
            << craftedTiff(stripEntries(60'000'000, 2, 8, 1, COMPRESSION_ADOBE_DEFLATE, 2, uint32_t(wideRows.size())),
                           wideRows);
        QTest::newRow("width and height of 65,535 in one LZW strip")
            << u"square.tif"_s
            << craftedTiff(stripEntries(65535, 65535, 16, 3, COMPRESSION_LZW, 65535, 4096),
                           lzwCodes({256, 65, 65, 259}).leftJustified(4096, '\0'));

        // 400 x 300 RGB, 8 bits: 1,200 bytes a row, 360,000 in all.
        const QByteArray rows(360'000, '\x40');
        QTest::newRow("strip byte count past the end of the file, uncompressed")
            << u"short.tif"_s << craftedTiff(stripEntries(400, 300, 8, 3, COMPRESSION_NONE, 300, 360'000), rows.left(1000));
        QTest::newRow("strip byte count past the end of the file, strips of 16 rows")
            << u"short-strips.tif"_s
            << craftedTiff(stripEntries(400, 300, 8, 3, COMPRESSION_NONE, 16, 19'200), rows.left(1000));
        QTest::newRow("strip byte count past the end of the file, one Deflate strip")
            << u"short-deflate.tif"_s
            << craftedTiff(stripEntries(400, 300, 8, 3, COMPRESSION_ADOBE_DEFLATE, 300, 100'000),
                           deflated(rows).left(300));

        // Clear, two bytes, then a code the table does not hold yet (260
        // would be the next), padded so that the strip is not too small
        // for its rows.
        const QByteArray outOfRange = lzwCodes({256, 65, 66, 500, 257}).leftJustified(20'000, '\0');
        QTest::newRow("LZW codes out of range, one strip")
            << u"lzw.tif"_s << craftedTiff(stripEntries(400, 300, 8, 3, COMPRESSION_LZW, 300, 20'000), outOfRange);
        QTest::newRow("LZW codes out of range, strips of 16 rows")
            << u"lzw-strips.tif"_s
            << craftedTiff(stripEntries(400, 300, 8, 3, COMPRESSION_LZW, 16, 20'000), outOfRange);
        QTest::newRow("LZW code past the table's end, one strip")
            << u"lzw-full.tif"_s
            << craftedTiff(stripEntries(400, 300, 8, 3, COMPRESSION_LZW, 300, 20'000),
                           lzwCodes({256, 65, 511}).leftJustified(20'000, '\0'));

        // 100 x 300 grey: a run of 127 bytes, or 128 bytes to copy, where a
        // row holds 100; then literal bytes enough for the picture.
        QByteArray runs("\x82\x7F", 2);
        QByteArray copies("\x7F", 1);
        copies.append(128, '\x50');
        for (QByteArray* packed : {&runs, &copies}) {
            while (packed->size() < 40'000)
                packed->append("\x03\x10\x20\x30\x40", 5);
        }
        QTest::newRow("PackBits run past the row")
            << u"packbits.tif"_s << craftedTiff(stripEntries(100, 300, 8, 1, COMPRESSION_PACKBITS, 300, 40'000), runs);
        QTest::newRow("PackBits copy past the row")
            << u"packbits-copy.tif"_s
            << craftedTiff(stripEntries(100, 300, 8, 1, COMPRESSION_PACKBITS, 300, 40'000), copies);

        // 400 x 300 RGB, 16 bits: 720,000 bytes, the file cut one byte
        // short, in half a sample.
        const QByteArray samples(720'000, '\x40');
        QTest::newRow("16-bit data cut at an odd byte, uncompressed")
            << u"odd.tif"_s << craftedTiff(stripEntries(400, 300, 16, 3, COMPRESSION_NONE, 300, 720'000), samples.left(719'999));
        const QByteArray oddDeflate = deflated(samples.left(719'999));
        QTest::newRow("16-bit data cut at an odd byte, one Deflate strip")
            << u"odd-deflate.tif"_s
            << craftedTiff(stripEntries(400, 300, 16, 3, COMPRESSION_ADOBE_DEFLATE, 300, uint32_t(oddDeflate.size())),
                           oddDeflate);

        QTest::newRow("JPEG claiming 60,000 x 60,000") << u"huge.jpg"_s << jpegClaiming({60000, 60000});
        // Enough bytes for its pixels, but each of its 900 million
        // coefficients would be kept until the last scan: 2.7 GB.
        QTest::newRow("progressive JPEG claiming 30,000 x 30,000 in 1 MB")
            << u"progressive.jpg"_s << jpegClaiming({30000, 30000}, true, 1'000'000);
        QTest::newRow("PNG claiming 20,000 x 20,000") << u"huge.png"_s << pngClaiming({20000, 20000});

        // libjpeg passes over a stray byte before a marker with a warning,
        // then decodes what the frame header claims.
        QTest::newRow("progressive JPEG claiming 20,000 x 20,000, a stray byte before its frame")
            << u"stray-progressive.jpg"_s << withStrayByteBeforeFrame(jpegClaiming({20000, 20000}, true));
        QTest::newRow("JPEG claiming 60,000 x 60,000, a stray byte before its frame")
            << u"stray.jpg"_s << withStrayByteBeforeFrame(jpegClaiming({60000, 60000}));
        // libjpeg reads on past a segment's length shorter than its own
        // field, then decodes what the frame header behind it claims.
        QTest::newRow("JPEG claiming 60,000 x 60,000, an APP1 of length 0 before its frame")
            << u"empty-app1.jpg"_s << withBytesBeforeFrame(jpegClaiming({60000, 60000}), emptyApp1);
        QTest::newRow("progressive JPEG claiming 20,000 x 20,000, a comment of length 1 before its frame")
            << u"empty-comment.jpg"_s << withBytesBeforeFrame(jpegClaiming({20000, 20000}, true), emptyComment);
        // libpng sets aside and fills a chunk's claimed length before it
        // finds the file ends.
        QTest::newRow("PNG with a text chunk of 2 GB after its picture data")
            << u"long-text.png"_s << pngWithTextChunkAfterPicture(2'000'000'000u);
        // Holds all it claims, in 300 KB: decoding it is seconds of work.
        QTest::newRow("LZW TIFF of zeros claiming 20,000 x 20,000")
            << u"zeros.tif"_s << lzwTiffOfZeros({20000, 20000});
    }

    // Each claim is weighed, and refused, before the decoder is given the
    // file: the reason is the check's, not the decoder's.
    void aClaimIsRefusedBeforeTheDecoderReadsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        QTest::newRow("JPEG pixels past what its bytes hold, after a stray byte")
            << u"stray.jpg"_s << withStrayByteBeforeFrame(jpegClaiming({20000, 20000}, true))
            << u"more than its"_s;
        QTest::newRow("JPEG pixels past what its bytes hold, after an APP1 of length 0")
            << u"empty-app1.jpg"_s << withBytesBeforeFrame(jpegClaiming({60000, 60000}), emptyApp1)
            << u"more than its"_s;
        QTest::newRow("JPEG pixels past what its bytes hold, after a comment of length 1")
            << u"empty-comment.jpg"_s << withBytesBeforeFrame(jpegClaiming({20000, 20000}, true), emptyComment)
            << u"more than its"_s;
        // Within what its 100 KB could hold, far past what a real scan's
        // would.
        QTest::newRow("JPEG of 9,000 x 9,000 in 100 KB")
            << u"flat.jpg"_s << jpegClaiming({9000, 9000}, false, 100'000) << u"no real scan reaches"_s;
        QTest::newRow("PNG chunk past the end of the file")
            << u"long-text.png"_s << pngWithTextChunkAfterPicture(2'000'000'000u) << u"runs past the end"_s;
        QTest::newRow("PNG pixels past the decode limit")
            << u"huge.png"_s << pngClaiming({20000, 20000}) << u"more than one decode may take"_s;
        QTest::newRow("PNG pixels past what its picture data holds")
            << u"large.png"_s << pngClaiming({8000, 8000}) << u"of picture data can hold"_s;
        QTest::newRow("TIFF pixels from a compression no real scan reaches")
            << u"zeros.tif"_s << lzwTiffOfZeros({20000, 20000}) << u"no real scan reaches"_s;
    }

    void aClaimIsRefusedBeforeTheDecoderReadsIt()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir->filePath(name);
        QVERIFY(writeBytes(path, bytes));
        const ReducedImage read = ReducedImageReader::read(path, 150);
        QVERIFY(read.image.isNull());
        QVERIFY2(read.failure.contains(reason), qPrintable(read.failure));
    }

    // A picture of one colour compresses far more than a scan, but one of a
    // scan's size is read all the same.
    void aFlatPictureOfAScansSizeIsRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");

        QImage flat(6000, 4000, QImage::Format_RGB32);
        flat.fill(QColor(90, 90, 90));
        QTest::newRow("JPEG") << u"flat.jpg"_s << encoded(flat, "jpeg");
        QTest::newRow("PNG") << u"flat.png"_s << encoded(flat, "png");
        // 24 MB of chunk framing before the picture data.
        QTest::newRow("PNG behind 2,000,000 empty chunks")
            << u"chunks.png"_s << withEmptyChunks(encoded(flat, "png"), 2'000'000);
        QTest::newRow("LZW TIFF") << u"flat.tif"_s << lzwTiffOfZeros({6000, 4000});
    }

    void aFlatPictureOfAScansSizeIsRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir->filePath(name);
        QVERIFY(writeBytes(path, bytes));
        const ReducedImage read = ReducedImageReader::read(path, 150);
        QVERIFY2(!read.image.isNull(), qPrintable(read.failure));
        QCOMPARE(read.image.size(), QSize(150, 100));
    }

    void aMalformedFileGivesThePlaceholderAndIsReadAgainOnceChanged()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir->filePath(name);
        QVERIFY(writeBytes(path, bytes));

        ThumbnailCache cache;
        QSignalSpy changed(&cache, &ThumbnailCache::fileChanged);
        ThumbnailWarnings warnings;
        QVERIFY(awaited(cache.image(path, 1, 150)).isNull());
        QVERIFY(awaited(cache.loadImage(path, 2400)).isNull()); // a viewer's picture
        QVERIFY(awaited(cache.image(path, 1, 150)).isNull());
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(cache.entryCount(), 0);

        // Its decodes are over like any other: once the file has changed
        // it is read again.
        const QImage picture = twoColour(400, 200);
        QVERIFY(writeBytes(path, encoded(picture, name.endsWith(u".tif"_s) ? "tiff" : name.endsWith(u".png"_s) ? "png" : "jpeg")));
        cache.checkFiles({path});
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, waitLimit);
        const QImage thumbnail = awaited(cache.image(path, 1, 150));
        QCOMPARE(thumbnail.size(), QSize(150, 75));
        QVERIFY(near(thumbnail.pixelColor(10, 37), Qt::red));
        QVERIFY(near(thumbnail.pixelColor(140, 37), Qt::blue));
    }
};

QTEST_MAIN(MalformedImageTests)
#include "MalformedImageTests.moc"
