#include "JpegSegmentReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QByteArray segment(int marker, const QByteArray& payload)
{
    QByteArray bytes;
    bytes.append(char(0xFF)).append(char(marker));
    const int length = int(payload.size()) + 2;
    bytes.append(char(length >> 8)).append(char(length & 0xFF));
    return bytes + payload;
}

const QByteArray start("\xFF\xD8", 2);
const QByteArray end("\xFF\xD9", 2);
const QByteArray app0 = segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const QByteArray frame = segment(0xC0, QByteArray("\x08\x00\x30\x00\x40\x01\x01\x11\x00", 9));
const QByteArray scanHeader = segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
// Coded data with a stuffed byte, a restart marker and fill bytes before it.
const QByteArray codedData("\x12\xFF\x00\x34\xFF\xFF\xD0\x56\x78", 9);

// Every step the reader takes over `bytes`, as "marker:length" (in hex, the
// length of the segment after its length field), "ends" or "damaged".
QString steps(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    JpegSegmentReader reader(device);
    if (!reader.readStart())
        return QStringLiteral("no JPEG");
    QStringList taken;
    for (;;) {
        switch (reader.next()) {
        case JpegSegmentReader::Step::fileEnds:
            taken << QStringLiteral("ends");
            return taken.join(u' ');
        case JpegSegmentReader::Step::damaged:
            taken << QStringLiteral("damaged");
            return taken.join(u' ');
        case JpegSegmentReader::Step::marker:
            taken << QStringLiteral("%1:%2").arg(reader.marker(), 2, 16, QLatin1Char('0')).arg(reader.segmentLength());
            break;
        }
    }
}

struct StepsCase {
    const char* name;
    QByteArray bytes;
    const char* expected;
};

} // namespace

// The segments a JPEG decoder sees: stray bytes before a marker are passed
// over as libjpeg passes over them, a scan's coded data up to the first
// marker that ends it.
TEST(JpegSegmentReaderTest, ReadsTheMarkersTheDecoderSees)
{
    const QByteArray stray("\x00\x12\xFE", 3);
    const StepsCase cases[] = {
        {"a whole picture", start + app0 + frame + scanHeader + codedData + end, "e0:14 c0:9 da:6 d9:0 ends"},
        {"stray bytes before the frame", start + app0 + stray + frame + scanHeader + codedData + end,
         "e0:14 c0:9 da:6 d9:0 ends"},
        {"stray bytes, then fill bytes", start + stray + "\xFF\xFF\xFF" + frame + end, "c0:9 d9:0 ends"},
        {"a 0xFF 0x00 among stray bytes", start + QByteArray("\x21\xFF\x00\x22", 4) + frame + end, "c0:9 d9:0 ends"},
        {"two scans, as a progressive picture", start + frame + scanHeader + codedData + scanHeader + codedData + end,
         "c0:9 da:6 da:6 d9:0 ends"},
        {"a marker standing alone outside a scan", start + QByteArray("\xFF\xD3", 2) + frame + end, "d3:0 c0:9 d9:0 ends"},
        {"data after the end", start + frame + end + "trailing", "c0:9 d9:0 ends"},
        {"cut in a scan's coded data", start + frame + scanHeader + codedData.left(5), "c0:9 da:6 ends"},
        {"cut in a segment", start + app0.left(10), "e0:14 ends"},
        {"cut in a length", start + app0.left(3), "ends"},
        {"a length shorter than its own field", start + QByteArray("\xFF\xE1\x00\x01", 4) + frame, "damaged"},
        {"stray bytes before the start of image", stray + start + frame + end, "no JPEG"},
    };
    for (const StepsCase& row : cases)
        EXPECT_EQ(steps(row.bytes), QString::fromLatin1(row.expected)) << row.name;
}

// A segment's bytes are read within it, whatever follows; what is not read
// is passed over by the next step, across the reader's buffer too.
TEST(JpegSegmentReaderTest, ReadsASegmentsBytesWithinItAndPassesOverTheRest)
{
    // The longest a segment can be, longer than what the reader buffers.
    QByteArray comment(65533, 'c');
    comment[0] = '\x12';
    comment[1] = '\x34';
    QByteArray bytes = start + segment(0xFE, QByteArray("\xAB", 1)) + segment(0xFE, comment) + frame + end;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    JpegSegmentReader reader(device);
    ASSERT_TRUE(reader.readStart());

    ASSERT_EQ(reader.next(), JpegSegmentReader::Step::marker);
    EXPECT_EQ(reader.segmentByte(), 0xAB);
    EXPECT_EQ(reader.segmentByte(), -1);
    EXPECT_EQ(reader.segmentWord(), -1);

    ASSERT_EQ(reader.next(), JpegSegmentReader::Step::marker);
    EXPECT_EQ(reader.segmentLength(), 65533);
    EXPECT_EQ(reader.segmentWord(), 0x1234);

    ASSERT_EQ(reader.next(), JpegSegmentReader::Step::marker);
    EXPECT_EQ(reader.marker(), 0xC0);
    EXPECT_EQ(reader.segmentByte(), 8);
    EXPECT_EQ(reader.segmentWord(), 0x30);
    EXPECT_EQ(reader.segmentWord(), 0x40);

    ASSERT_EQ(reader.next(), JpegSegmentReader::Step::marker);
    EXPECT_EQ(reader.marker(), JpegSegmentReader::endOfImage);
    EXPECT_EQ(reader.next(), JpegSegmentReader::Step::fileEnds);
}

// After a length shorter than its own field, the reader goes on from just
// after that field, as libjpeg does for a segment it passes over: the frame
// behind it is read.
TEST(JpegSegmentReaderTest, ReadsOnAfterALengthShorterThanItsField)
{
    for (const char* length : {"\x00\x00", "\x00\x01"}) {
        QByteArray bytes = start + QByteArray("\xFF\xFE", 2) + QByteArray(length, 2) + frame + end;
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        JpegSegmentReader reader(device);
        ASSERT_TRUE(reader.readStart());
        EXPECT_EQ(reader.next(), JpegSegmentReader::Step::damaged);
        ASSERT_EQ(reader.next(), JpegSegmentReader::Step::marker);
        EXPECT_EQ(reader.marker(), 0xC0);
        EXPECT_EQ(reader.segmentLength(), 9);
    }
}
