// The roll writer's whole write, from catalogue to files, against exiftool
// run alone on the same exchange file and files, and against copying the
// files with cp. Prints the times and their ratios.
//
//   bash bench/run.sh roll-metadata
//
// ROLLKEEP_BENCH_TIFF=0 leaves out the 16-bit TIFF roll (1.7 GB on disk).

#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRollWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Noise does not compress, so the file has the size asked for.
QImage noise(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        const qsizetype words = image.bytesPerLine() / 4;
        for (qsizetype i = 0; i < words; ++i)
            line[i] = random->generate();
    }
    return image;
}

double run(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return timer.nsecsElapsed() / 1e9;
}

void bench(const QString& label, const QImage& image, const char* format, int count)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(u"frame_000."_s + QString::fromLatin1(format).toLower());
    image.save(first, format, 95);
    QStringList files{first};
    for (int i = 1; i < count; ++i) {
        const QString path = folder.filePath(u"frame_%1.%2"_s.arg(i, 3, 10, QLatin1Char('0')).arg(QString::fromLatin1(format).toLower()));
        QFile::copy(first, path);
        files.append(path);
    }
    const double megabytes = QFileInfo(first).size() / 1e6;

    DatabaseQueue queue(folder.filePath(u"Rollkeep.db"_s));
    DatabaseManager::prepare(queue);
    const qint64 rollID = queue.write([&](Database& db) {
        RKCamera camera;
        camera.make = u"Nikon"_s;
        camera.model = u"F3"_s;
        camera.insert(db);
        FilmRoll roll;
        roll.name = label;
        roll.cameraID = db.lastInsertRowId();
        roll.captureDate = QDateTime::currentDateTimeUtc();
        roll.dateAdvance = 60;
        roll.shutterSpeed = 0.008;
        roll.insert(db);
        const qint64 id = db.lastInsertRowId();
        for (const QString& file : files)
            FilmPhoto::fromFilePath(file, id).insert(db);
        return id;
    });

    FilmRollWriter writer(rollID);
    // The exchange file alone first, so that exiftool alone reads the same one.
    writer.writeMetadata(queue, true).waitForFinished();
    const double alone = run(u"exiftool"_s, QStringList{u"-overwrite_original"_s, u"-json="_s + writer.jsonURL()} + files);

    QElapsedTimer timer;
    timer.start();
    writer.writeMetadata(queue).waitForFinished();
    const double written = timer.nsecsElapsed() / 1e9;
    timer.restart();
    writer.writeMetadata(queue).waitForFinished();
    const double again = timer.nsecsElapsed() / 1e9;
    const qint64 commands = writer.exiftool().exiftool().commandCounter().result();

    const QString copies = folder.filePath(u"copies"_s);
    QDir().mkpath(copies);
    const double copied = run(u"cp"_s, files + QStringList{copies});

    std::printf("%s: %d files of %.1f MB\n", qPrintable(label), count, megabytes);
    std::printf("  roll writer, first write (process start included): %.3f s\n", written);
    std::printf("  roll writer, second write (same process):          %.3f s\n", again);
    std::printf("  exiftool alone:                                    %.3f s\n", alone);
    std::printf("  cp:                                                %.3f s\n", copied);
    std::printf("  roll writer / exiftool alone: %.2f (first), %.2f (second); goal at most 1.10\n", written / alone,
                again / alone);
    std::printf("  roll writer / cp:             %.2f\n", written / copied);
    std::printf("  commands sent to the writer's one exiftool process: %lld (2 writes, no new process)\n",
                static_cast<long long>(commands));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Noise at quality 95: about 8 MB a JPEG.
    bench(u"36 JPEG scans"_s, noise(3150, 2170, QImage::Format_RGB32), "JPEG", 36);
    if (qEnvironmentVariable("ROLLKEEP_BENCH_TIFF") != u"0"_s) {
        // Written as 16-bit RGB, 6 bytes a pixel: 140 MB.
        bench(u"12 16-bit TIFF scans"_s, noise(5000, 4670, QImage::Format_RGBX64), "TIFF", 12);
    }
    return 0;
}
