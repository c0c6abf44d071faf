#include "TiffStripDecoders.h"

#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <memory>
#include <random>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// TIFF's LZW as libtiff writes it: codes of 9 to 12 bits, most significant
// bit first, one bit more once the next code would not fit, and a clear
// code when the table is full (or, here, after every `clearAfter` codes).
QByteArray lzwEncoded(const QByteArray& data, int clearAfter = 0)
{
    QByteArray out;
    std::uint64_t bits = 0;
    int count = 0;
    int width = 9;
    const auto put = [&](int code) {
        bits = (bits << width) | std::uint64_t(code);
        count += width;
        while (count >= 8) {
            count -= 8;
            out.append(char((bits >> count) & 0xFF));
        }
    };
    std::unordered_map<std::uint32_t, int> table;
    int next = 258;
    int codes = 0;
    const auto clear = [&] {
        put(256);
        table.clear();
        next = 258;
        width = 9;
        codes = 0;
    };
    clear();
    int string = static_cast<unsigned char>(data.at(0));
    for (qsizetype at = 1; at < data.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(data.at(at));
        const std::uint32_t key = std::uint32_t(string) << 8 | byte;
        if (const auto found = table.find(key); found != table.end()) {
            string = found->second;
            continue;
        }
        put(string);
        table.emplace(key, next++);
        if (next == 4094 || (clearAfter > 0 && ++codes == clearAfter))
            clear();
        else if (next > (1 << width) - 1)
            ++width;
        string = byte;
    }
    put(string);
    put(257);
    if (count > 0)
        out.append(char((bits << (8 - count)) & 0xFF));
    return out;
}

QByteArray randomBytes(qsizetype size, int distinct)
{
    std::minstd_rand random(7);
    std::uniform_int_distribution<int> value(0, distinct - 1);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(value(random));
    return bytes;
}

} // namespace

// The LZW strip decoder against data of known bytes, read back a row at a
// time as a TIFF's rows are.
class TiffLzwTests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void decodesWhatWasEncoded_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("rowBytes");
        QTest::addColumn<int>("clearAfter");
        // One byte over and over: every new string is the code not yet in
        // the table, and strings grow far longer than a row.
        QTest::newRow("one byte repeated, strings across rows") << QByteArray(59'997, 'a') << 7 << 0;
        QTest::newRow("few distinct bytes, long strings") << randomBytes(200'000, 3) << 1000 << 0;
        // Varied bytes fill the table, 9 bits to 12, many times over.
        QTest::newRow("table filled and cleared, 9 to 12 bits") << randomBytes(99'600, 256) << 600 << 0;
        QTest::newRow("cleared before the table is full") << randomBytes(99'600, 16) << 600 << 300;
        QTest::newRow("cleared at 9 bits, every other code") << randomBytes(10'000, 256) << 100 << 2;
        // Several pieces of the file, their codes cut at every bit offset.
        QTest::newRow("codes across pieces of the file")
            << randomBytes(qsizetype(StripInput::pieceBytes) * 3, 64) << 4096 << 0;
    }

    void decodesWhatWasEncoded()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, rowBytes);
        QFETCH(int, clearAfter);
        QCOMPARE(data.size() % rowBytes, 0);
        const QByteArray encoded = lzwEncoded(data, clearAfter);
        const QString path = m_dir->filePath(u"strip.lzw"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(encoded), encoded.size());
        file.close();

        StripInput input(path, 0, std::uint64_t(encoded.size()));
        QVERIFY(input.isOpen());
        const std::unique_ptr<StripDecoder> decoder = StripDecoder::forCompression(COMPRESSION_LZW);
        QByteArray row(rowBytes, '\0');
        for (qsizetype at = 0; at < data.size(); at += rowBytes) {
            QVERIFY2(decoder->decode(input, reinterpret_cast<unsigned char*>(row.data()), std::size_t(rowBytes)),
                     qPrintable(u"row at %1"_s.arg(at)));
            QVERIFY2(row == data.mid(at, rowBytes), qPrintable(u"row at %1"_s.arg(at)));
        }
        // The end code follows the last row.
        QVERIFY(!decoder->decode(input, reinterpret_cast<unsigned char*>(row.data()), 1));
    }
};

QTEST_MAIN(TiffLzwTests)
#include "TiffLzwTests.moc"
