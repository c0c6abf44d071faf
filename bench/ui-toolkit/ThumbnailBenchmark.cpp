// Wall time of 150-pixel thumbnails of 36 scans (24-megapixel JPEGs of about
// 8 MB), cold cache, all cores, against ImageMagick, vipsthumbnail and the
// djpeg floor; before that, of 12 16-bit TIFF scans of 6000x4000 (137 MB
// decoded) with the peak memory, against vipsthumbnail, the scans stored in
// strips of 16 and of 128 rows and in one strip (uncompressed, Deflate, LZW),
// as scanners write them. Prints figures; asserts nothing.

#include "ProcessStatus.h"
#include "TestTiff.h"
#include "ThumbnailCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int fileCount = 36;
constexpr int width = 6000, height = 4000;
constexpr int thumbnailSize = 150;
constexpr int toolParallelism = 8;
constexpr int repetitions = 2;

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A picture with the detail of a film scan: soft gradients under grain.
QImage scanLike(int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::minstd_rand random(seed);
    std::uniform_int_distribution<int> grain(-18, 18);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int g = grain(random);
            const int r = std::clamp((x * 255) / width + g, 0, 255);
            const int gr = std::clamp((y * 255) / height + g, 0, 255);
            const int b = std::clamp(((x + y + seed * 97) % 512) / 2 + g, 0, 255);
            line[x] = qRgb(r, gr, b);
        }
    }
    return image;
}

QStringList makeScans(const QString& folder)
{
    // Pick the quality that lands near 8 MB on one sample.
    int quality = 92;
    {
        const QString probe = folder + QStringLiteral("/probe.jpg");
        for (int q : {95, 92, 88, 85, 80, 75, 70}) {
            scanLike(1).save(probe, "JPEG", q);
            quality = q;
            if (QFileInfo(probe).size() <= 9'000'000)
                break;
        }
        QFile::remove(probe);
    }
    QStringList paths;
    for (int i = 0; i < fileCount; ++i)
        paths.append(QStringLiteral("%1/scan-%2.jpg").arg(folder).arg(i + 1, 2, 10, QLatin1Char('0')));
    std::vector<int> indices(fileCount);
    for (int i = 0; i < fileCount; ++i)
        indices[size_t(i)] = i;
    QtConcurrent::blockingMap(indices, [&](int i) { scanLike(i + 1).save(paths[i], "JPEG", quality); });
    qint64 total = 0;
    for (const QString& path : paths)
        total += QFileInfo(path).size();
    print(QStringLiteral("%1 scans of %2x%3, JPEG quality %4, %5 MB each on average")
              .arg(fileCount).arg(width).arg(height).arg(quality)
              .arg(double(total) / fileCount / 1e6, 0, 'f', 1));
    return paths;
}

constexpr int tiffCount = 12;

// How a scanner may store a scan's rows, by name.
struct StoredAs {
    QString name;
    TestImages::TiffLayout layout;
};

// 16-bit RGB TIFFs as a scanner writes them, row by row, stored as `stored`
// says.
QStringList makeTiffs(const QString& folder, const StoredAs& stored)
{
    QStringList paths;
    for (int i = 0; i < tiffCount; ++i)
        paths.append(QStringLiteral("%1/scan-%2.tif").arg(folder).arg(i + 1, 2, 10, QLatin1Char('0')));
    std::vector<int> indices(tiffCount);
    for (int i = 0; i < tiffCount; ++i)
        indices[size_t(i)] = i;
    QtConcurrent::blockingMap(indices, [&](int i) {
        std::minstd_rand random(i + 1);
        std::uniform_int_distribution<int> grain(-4000, 4000);
        TestImages::writeTiff(paths[i], width, height, stored.layout, [&](int y, void* row) {
            auto* samples = static_cast<uint16_t*>(row);
            for (int x = 0; x < width; ++x) {
                const int g = grain(random);
                samples[size_t(x) * 3] = uint16_t(std::clamp(x * 65535 / width + g, 0, 65535));
                samples[size_t(x) * 3 + 1] = uint16_t(std::clamp(y * 65535 / height + g, 0, 65535));
                samples[size_t(x) * 3 + 2] = uint16_t(std::clamp(((x + y + i * 97) % 512) * 128 + g, 0, 65535));
            }
        });
    });
    print(QStringLiteral("%1 16-bit TIFF scans of %2x%3, %4, %5 MB each")
              .arg(tiffCount).arg(width).arg(height).arg(stored.name)
              .arg(double(QFileInfo(paths[0]).size()) / 1e6, 0, 'f', 1));
    return paths;
}

// The process's peak resident memory since the last reset, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The best of the runs: the one least disturbed by other work on the machine.
double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Our thumbnails: a fresh cache, every request at once on the shared pool.
double timeOurs(const QStringList& paths, int& made)
{
    ThumbnailCache cache;
    QElapsedTimer timer;
    timer.start();
    std::vector<QFuture<QImage>> futures;
    for (int i = 0; i < paths.size(); ++i)
        futures.push_back(cache.image(paths[i], i, thumbnailSize));
    for (auto& future : futures)
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = timer.nsecsElapsed() / 1e9;
    made = 0;
    for (auto& future : futures)
        made += future.result().isNull() ? 0 : 1;
    return seconds;
}

struct Tool {
    QString name;
    QString program; // absolute path
    std::function<QStringList(const QString& input, const QString& output)> arguments;
    bool toStandardOutput = false;
};

// Runs the tool over every file, `toolParallelism` at a time.
std::optional<double> timeTool(const Tool& tool, const QStringList& paths, const QString& outFolder)
{
    QThreadPool pool;
    pool.setMaxThreadCount(toolParallelism);
    std::atomic<int> failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < paths.size(); ++i) {
        pool.start([&, i] {
            const QString output = QStringLiteral("%1/%2-%3.jpg").arg(outFolder, tool.name).arg(i);
            QProcess process;
            if (tool.toStandardOutput)
                process.setStandardOutputFile(QProcess::nullDevice());
            process.start(tool.program, tool.arguments(paths[i], output));
            if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0)
                ++failures;
        });
    }
    pool.waitForDone();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failures > 0) {
        print(QStringLiteral("  %1: %2 of %3 runs failed").arg(tool.name).arg(failures.load()).arg(paths.size()));
        return std::nullopt;
    }
    return seconds;
}

// The real ImageMagick, not something else called convert.
bool isImageMagick(const QString& program)
{
    QProcess process;
    process.start(program, {QStringLiteral("-version")});
    if (!process.waitForFinished(10000))
        return false;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).contains(QStringLiteral("Version: ImageMagick"));
}

QString findTool(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty() && name == QStringLiteral("convert") && !isImageMagick(found)) {
        // Prefer the distribution's copy when the first one on the path is not ImageMagick.
        const QString system = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin")});
        return !system.isEmpty() && isImageMagick(system) ? system : QString();
    }
    return found;
}

// vipsthumbnail on the TIFF scans, for comparison.
void timeVipsOnTiffs(const QStringList& tiffs, const QString& outFolder)
{
    const QString vips = findTool(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        print(QStringLiteral("  TIFF, vipsthumbnail: not installed, skipped"));
        return;
    }
    std::vector<double> theirs;
    for (int r = 0; r < repetitions; ++r) {
        const Tool tool{QStringLiteral("vipsthumbnail"), vips, [](const QString& in, const QString& out) {
                            return QStringList{QStringLiteral("-s"), QStringLiteral("150"), QStringLiteral("-o"), out, in};
                        }};
        if (const auto seconds = timeTool(tool, tiffs, outFolder))
            theirs.push_back(*seconds);
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    if (!theirs.empty())
        print(QStringLiteral("  TIFF, vipsthumbnail: %1 s (%2 at a time), largest process %3 MB")
                  .arg(best(theirs), 0, 'f', 3).arg(toolParallelism)
                  .arg(double(children.ru_maxrss) / 1024, 0, 'f', 0));
}

// The thumbnails of the TIFF scans made in a process of its own (this
// program, run with --thumbnails-of and the files), so that the peak memory
// is that of these thumbnails alone, not of what was freed before. Gives
// the child's line of figures.
QString measuredApart(const QStringList& tiffs)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--thumbnails-of")} + tiffs);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("the measuring process failed");
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
}

// In the child: the thumbnails, timed, best of the runs, with the most the
// process's memory grew over what it held before a run.
int measureThumbnails(const QStringList& tiffs)
{
    std::vector<double> runs;
    std::vector<double> peaks;
    int made = 0;
    for (int r = 0; r < repetitions; ++r) {
        resetPeak();
        const double before = peakMegabytes();
        runs.push_back(timeOurs(tiffs, made));
        peaks.push_back(peakMegabytes() - before);
    }
    QStringList all;
    for (double run : runs)
        all << QString::number(run, 'f', 3);
    print(QStringLiteral("%1 s (runs %2), %3 of %4 thumbnails made, peak memory +%5 MB (process peak %6 MB)")
              .arg(best(runs), 0, 'f', 3)
              .arg(all.join(u", "))
              .arg(made)
              .arg(tiffs.size())
              .arg(*std::max_element(peaks.begin(), peaks.end()), 0, 'f', 0)
              .arg(peakMegabytes(), 0, 'f', 0));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1 && arguments.at(1) == QStringLiteral("--thumbnails-of"))
        return measureThumbnails(arguments.mid(2));
    QTemporaryDir folder;
    if (!folder.isValid()) {
        print(QStringLiteral("cannot make a temporary folder"));
        return 1;
    }
    print(QStringLiteral("Making the scans..."));
    const QStringList paths = makeScans(folder.path());
    QDir(folder.path()).mkdir(QStringLiteral("out"));
    const QString outFolder = folder.filePath(QStringLiteral("out"));
    print(QStringLiteral("Thumbnails of %1 px, best of %2 runs, pool of %3 threads for ours, tools %4 at a time")
              .arg(thumbnailSize).arg(repetitions).arg(ThumbnailCache().decodingThreads().maxThreadCount())
              .arg(toolParallelism));

    // Compressed as scanners do, the samples differenced.
    const QList<StoredAs> layouts = {
        {QStringLiteral("in strips of 16 rows"), {16}},
        {QStringLiteral("in strips of 128 rows"), {128}},
        {QStringLiteral("in one strip"), {uint32_t(height)}},
        {QStringLiteral("in one Deflate strip"), {uint32_t(height), COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL}},
        {QStringLiteral("in one LZW strip"), {uint32_t(height), COMPRESSION_LZW, PREDICTOR_HORIZONTAL}},
    };
    QDir(folder.path()).mkdir(QStringLiteral("tiff"));
    for (const StoredAs& stored : layouts) {
        // One layout on disk at a time: each is 1.7 GB.
        const QStringList tiffs = makeTiffs(folder.filePath(QStringLiteral("tiff")), stored);
        print(QStringLiteral("  TIFF %1, ThumbnailCache: %2; load average %3")
                  .arg(stored.name, measuredApart(tiffs), loadAverage()));
        // Against the tool once, on the commonest layout.
        if (stored.layout.rowsPerStrip == 16)
            timeVipsOnTiffs(tiffs, outFolder);
        for (const QString& tiff : tiffs)
            QFile::remove(tiff);
    }

    std::vector<double> ourRuns;
    int made = 0;
    for (int r = 0; r < repetitions; ++r)
        ourRuns.push_back(timeOurs(paths, made));
    const double ours = best(ourRuns);
    print(QStringLiteral("  ThumbnailCache: %1 s (%2 of %3 thumbnails made)").arg(ours, 0, 'f', 3).arg(made).arg(fileCount));

    const QList<Tool> tools = {
        {QStringLiteral("convert"), findTool(QStringLiteral("convert")),
         [](const QString& in, const QString& out) {
             return QStringList{QStringLiteral("-define"), QStringLiteral("jpeg:size=300x300"), in,
                                QStringLiteral("-thumbnail"), QStringLiteral("150x150"), out};
         }},
        {QStringLiteral("vipsthumbnail"), findTool(QStringLiteral("vipsthumbnail")),
         [](const QString& in, const QString& out) {
             return QStringList{QStringLiteral("-s"), QStringLiteral("150"), QStringLiteral("-o"), out, in};
         }},
        {QStringLiteral("djpeg"), findTool(QStringLiteral("djpeg")),
         [](const QString& in, const QString&) {
             return QStringList{QStringLiteral("-scale"), QStringLiteral("1/8"), in};
         },
         true},
    };
    for (const Tool& tool : tools) {
        if (tool.program.isEmpty()) {
            print(QStringLiteral("  %1: not installed, skipped (see bench/ui-toolkit/README.md)").arg(tool.name));
            continue;
        }
        std::vector<double> runs;
        for (int r = 0; r < repetitions; ++r) {
            const auto seconds = timeTool(tool, paths, outFolder);
            if (!seconds)
                break;
            runs.push_back(*seconds);
        }
        if (runs.size() != size_t(repetitions))
            continue;
        const double theirs = best(runs);
        const bool floor = tool.name == QStringLiteral("djpeg");
        const double ratio = theirs / ours;
        QString verdict;
        if (floor)
            verdict = ours <= 2 * theirs ? QStringLiteral("within 2x of the floor: met")
                                         : QStringLiteral("within 2x of the floor: NOT met");
        else
            verdict = ratio >= 2 ? QStringLiteral("at least 2x faster: met") : QStringLiteral("at least 2x faster: NOT met");
        print(QStringLiteral("  %1: %2 s; ours is %3x %4 (%5)")
                  .arg(tool.name).arg(theirs, 0, 'f', 3)
                  .arg(ratio >= 1 ? ratio : 1 / ratio, 0, 'f', 2)
                  .arg(ratio >= 1 ? QStringLiteral("faster") : QStringLiteral("slower"))
                  .arg(verdict));
    }
    return 0;
}
