// The PNG claims check's time on a file of millions of chunks, against the
// decode's. Wall and processor time of 150-pixel thumbnails of 36 scans (24-megapixel
// JPEGs of about 8 MB), cold cache, all cores, against ImageMagick,
// vipsthumbnail and the djpeg floor; before that, of 12 16-bit TIFF scans of 6000x4000 (137 MB
// decoded) with the peak memory, against vipsthumbnail, the scans stored in
// strips of 16 and of 128 rows and in one strip (uncompressed, Deflate, LZW),
// as scanners write them, and a strip in one piece decoded by libtiff and by
// ours. Prints medians; asserts nothing.

#include "CraftedPng.h"
#include "FreedMemory.h"
#include "Goal.h"
#include "PngClaims.h"
#include "ProcessStatus.h"
#include "StepBound.h"
#include "TestImages.h"
#include "TestTiff.h"
#include "ThumbnailCache.h"
#include "TiffStripStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int fileCount = 36;
constexpr int width = 6000, height = 4000;
constexpr int thumbnailSize = 150;
constexpr int toolParallelism = 8;
constexpr int repetitions = 5;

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "median (least to most)", in seconds or milliseconds.
QString spread(const std::vector<double>& values, double scale, int decimals, const QString& unit)
{
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 %4 (%2 to %3)")
        .arg(median(values) * scale, 0, 'f', decimals)
        .arg(*least * scale, 0, 'f', decimals)
        .arg(*most * scale, 0, 'f', decimals)
        .arg(unit);
}

QString seconds(const std::vector<double>& values)
{
    return spread(values, 1, 3, QStringLiteral("s"));
}

// The processor time, user and system, of this process (RUSAGE_SELF) or of
// its children ended so far (RUSAGE_CHILDREN), in seconds. On a busy
// machine it varies far less than the wall time.
double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto secondsOf = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// The PNG claims check on a file of 2,000,000 empty chunks (24 MB of
// framing) before a small picture, against Qt's whole decode of it, which
// goes over the same chunks; medians of `repetitions` rounds, the two
// alternating.
void timePngClaimsOnChunkFraming(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("chunks.png"));
    const QByteArray png = TestImages::encoded(TestImages::twoColour(400, 300), "png");
    if (!TestImages::writeBytes(path, TestImages::withEmptyChunks(png, 2'000'000))) {
        print(QStringLiteral("  cannot write the PNG of empty chunks"));
        return;
    }
    std::vector<double> checks, decodes, ratios;
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer timer;
        timer.start();
        const bool refused = PngClaims::refusal(path).has_value();
        checks.push_back(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        const bool decoded = !QImageReader(path).read().isNull();
        decodes.push_back(double(timer.nsecsElapsed()) / 1e9);
        ratios.push_back(checks.back() / decodes.back());
        if (refused || !decoded) {
            print(QStringLiteral("  the PNG of empty chunks was %1").arg(refused ? QStringLiteral("refused") : QStringLiteral("not decoded")));
            return;
        }
    }
    // The check reads the framing alone, the decoder the framing and each
    // chunk's checksum: the check costs a fraction of the decode.
    print(QStringLiteral("  PNG of 2,000,000 empty chunks, 24 MB: claims check %1, Qt's decode %2; the check at most "
                         "half the decode's time in every round: %3 (worst %4x)")
              .arg(seconds(checks), seconds(decodes), QString::fromLatin1(Goal::atMost(ratios, 0.5)))
              .arg(Goal::worst(ratios), 0, 'f', 2));
    QFile::remove(path);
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

// In a child started afresh (this program, run with --peak-of): runs the
// program with its arguments and prints the most memory it took, in KB.
// A process forked from another counts the memory its parent ever held as
// its own until it starts its program (the kernel copies the peak along);
// this benchmark makes its JPEG scans in several hundred MB, so every tool
// it started itself would seem to take that much.
int runMeasured(const QStringList& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return 1;
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("%ld\n", children.ru_maxrss);
    return process.exitCode();
}

// The most memory one run of the tool took over the files, in MB; nothing
// when a run failed.
std::optional<double> peakOfTool(const Tool& tool, const QStringList& paths, const QString& outFolder)
{
    double most = 0;
    for (int i = 0; i < paths.size(); ++i) {
        const QString output = QStringLiteral("%1/%2-peak-%3.jpg").arg(outFolder, tool.name).arg(i);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--peak-of"), tool.program} + tool.arguments(paths[i], output));
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return std::nullopt;
        most = std::max(most, child.readAllStandardOutput().trimmed().toDouble() / 1024);
    }
    return most;
}

// vipsthumbnail on the TIFF scans, for comparison.
void timeVipsOnTiffs(const QStringList& tiffs, const QString& outFolder)
{
    const QString vips = findTool(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        print(QStringLiteral("  TIFF, vipsthumbnail: not installed, skipped"));
        return;
    }
    const Tool tool{QStringLiteral("vipsthumbnail"), vips, [](const QString& in, const QString& out) {
                        return QStringList{QStringLiteral("-s"), QStringLiteral("150"), QStringLiteral("-o"), out, in};
                    }};
    std::vector<double> theirs;
    for (int r = 0; r < repetitions; ++r) {
        if (const auto seconds = timeTool(tool, tiffs, outFolder))
            theirs.push_back(*seconds);
    }
    const std::optional<double> peak = peakOfTool(tool, tiffs, outFolder);
    if (!theirs.empty())
        print(QStringLiteral("  TIFF, vipsthumbnail: %1 (%2 at a time), largest process %3 MB")
                  .arg(seconds(theirs)).arg(toolParallelism)
                  .arg(peak ? QString::number(*peak, 'f', 0) : QStringLiteral("?")));
}

// One scan's strip, stored in one piece, decoded row by row single-threaded
// by libtiff (which reads the stored strip whole first) and by ours (from
// the file a piece at a time): the rows' bytes alone, with their
// differencing, no thumbnail.
void compareStripDecoders(const QString& tiffPath)
{
    const QByteArray path = QFile::encodeName(tiffPath);
    const auto decodeAll = [&path, &tiffPath](bool ours) -> std::optional<double> {
        TIFF* tiff = TIFFOpen(path.constData(), "rm");
        if (!tiff)
            return std::nullopt;
        std::vector<unsigned char> row(size_t(TIFFScanlineSize64(tiff)));
        uint32_t rows = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows);
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<TiffStripStream> stream = ours ? TiffStripStream::open(tiff, tiffPath) : nullptr;
        bool read = !ours || stream;
        for (uint32_t y = 0; read && y < rows; ++y)
            read = ours ? stream->readRow(row.data()) : TIFFReadScanline(tiff, row.data(), y, 0) >= 0;
        const double seconds = timer.nsecsElapsed() / 1e9;
        TIFFClose(tiff);
        return read ? std::optional<double>(seconds) : std::nullopt;
    };
    std::vector<double> theirs, ours;
    for (int r = 0; r < repetitions; ++r) {
        const auto libtiff = decodeAll(false);
        const auto own = decodeAll(true);
        if (!libtiff || !own) {
            print(QStringLiteral("  one strip decoded: a decode failed"));
            return;
        }
        theirs.push_back(*libtiff);
        ours.push_back(*own);
    }
    const QString ms = QStringLiteral("ms");
    std::vector<double> ratios;
    for (size_t r = 0; r < ours.size(); ++r)
        ratios.push_back(ours[r] / theirs[r]);
    print(QStringLiteral("  one scan's strip decoded, single-threaded: libtiff %1, ours %2; ours takes %3x libtiff's time "
                         "(at most %4x in a run; goal at most 1.2x in every run: %5)")
              .arg(spread(theirs, 1000, 0, ms), spread(ours, 1000, 0, ms))
              .arg(median(ours) / median(theirs), 0, 'f', 2)
              .arg(Goal::worst(ratios), 0, 'f', 2)
              .arg(QString::fromLatin1(Goal::atMost(ratios, 1.2))));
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

// In the child: the thumbnails, timed, with the most the process's memory
// grew over what it held before a run.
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
    // "A few tens of MB", taken as at most 64 MB in every run.
    print(QStringLiteral("%1, %2 of %3 thumbnails made, peak memory +%4 MB (process peak %5 MB; goal at most +64 MB: %6)")
              .arg(seconds(runs))
              .arg(made)
              .arg(tiffs.size())
              .arg(Goal::worst(peaks), 0, 'f', 0)
              .arg(peakMegabytes(), 0, 'f', 0)
              .arg(QString::fromLatin1(Goal::atMost(peaks, 64))));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1 && arguments.at(1) == QStringLiteral("--thumbnails-of"))
        return measureThumbnails(arguments.mid(2));
    if (arguments.size() > 2 && arguments.at(1) == QStringLiteral("--peak-of"))
        return runMeasured(arguments.mid(2));
    StepBound::begin("the thumbnail benchmark, every figure", std::chrono::minutes(60));
    QTemporaryDir folder;
    if (!folder.isValid()) {
        print(QStringLiteral("cannot make a temporary folder"));
        return 1;
    }
    timePngClaimsOnChunkFraming(folder.path());
    print(QStringLiteral("Making the scans..."));
    const QStringList paths = makeScans(folder.path());
    QDir(folder.path()).mkdir(QStringLiteral("out"));
    const QString outFolder = folder.filePath(QStringLiteral("out"));
    print(QStringLiteral("Thumbnails of %1 px, medians of %2 runs, pool of %3 threads for ours, tools %4 at a time")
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
        if (stored.layout.compression != COMPRESSION_NONE)
            compareStripDecoders(tiffs.first());
        for (const QString& tiff : tiffs)
            QFile::remove(tiff);
    }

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
    // Each round runs ours and then each tool, so that a busier moment of
    // the machine falls on all of them alike. The processor time is given
    // per thumbnail.
    std::vector<double> ourRuns, ourProcessor;
    std::vector<std::vector<double>> toolRuns(size_t(tools.size())), toolProcessor(size_t(tools.size()));
    int made = 0;
    const QString loadBefore = loadAverage();
    for (int r = 0; r < repetitions; ++r) {
        const double before = processorSeconds(RUSAGE_SELF);
        ourRuns.push_back(timeOurs(paths, made));
        ourProcessor.push_back((processorSeconds(RUSAGE_SELF) - before) / fileCount);
        for (qsizetype t = 0; t < tools.size(); ++t) {
            if (tools[t].program.isEmpty() || toolRuns[size_t(t)].size() != size_t(r))
                continue;
            const double toolBefore = processorSeconds(RUSAGE_CHILDREN);
            if (const auto seconds = timeTool(tools[t], paths, outFolder)) {
                toolRuns[size_t(t)].push_back(*seconds);
                toolProcessor[size_t(t)].push_back((processorSeconds(RUSAGE_CHILDREN) - toolBefore) / fileCount);
            }
        }
    }
    const double ours = median(ourRuns);
    const QString ms = QStringLiteral("ms");
    print(QStringLiteral("  JPEG, ThumbnailCache: %1, processor %2 a thumbnail (%3 of %4 thumbnails made); load average %5, then %6")
              .arg(seconds(ourRuns), spread(ourProcessor, 1000, 0, ms)).arg(made).arg(fileCount)
              .arg(loadBefore, loadAverage()));
    for (qsizetype t = 0; t < tools.size(); ++t) {
        const Tool& tool = tools[t];
        if (tool.program.isEmpty()) {
            print(QStringLiteral("  %1: not installed, skipped (see bench/ui-toolkit/README.md)").arg(tool.name));
            continue;
        }
        const std::vector<double>& runs = toolRuns[size_t(t)];
        if (runs.size() != size_t(repetitions))
            continue;
        // Every tool here decodes the JPEG as ours does, with libjpeg at an
        // eighth of its size: the goals are on the processor time that
        // costs, which a busy machine changes far less than the wall time.
        const double wallRatio = median(runs) / ours;
        const double processorRatio = median(ourProcessor) / median(toolProcessor[size_t(t)]);
        const double most = tool.name == QStringLiteral("convert") ? 1.1
            : tool.name == QStringLiteral("vipsthumbnail")         ? 1.0
                                                                   : 1.25;
        const QString goal = tool.name == QStringLiteral("djpeg")
            ? QStringLiteral("processor time within 1.25x of the floor's")
            : QStringLiteral("processor time at most %1x theirs").arg(most, 0, 'f', 1);
        // Judged on the worst run: each run's ratio of the two.
        std::vector<double> processorRatios;
        for (size_t r = 0; r < runs.size() && r < ourProcessor.size(); ++r)
            processorRatios.push_back(ourProcessor[r] / toolProcessor[size_t(t)][r]);
        print(QStringLiteral("  %1: %2, processor %3 a thumbnail; ours is %4x %5 in wall time, takes %6x their "
                             "processor time, %7x in the worst run (%8 in every run: %9)")
                  .arg(tool.name, seconds(runs), spread(toolProcessor[size_t(t)], 1000, 0, ms))
                  .arg(wallRatio >= 1 ? wallRatio : 1 / wallRatio, 0, 'f', 2)
                  .arg(wallRatio >= 1 ? QStringLiteral("faster") : QStringLiteral("slower"))
                  .arg(processorRatio, 0, 'f', 2)
                  .arg(Goal::worst(processorRatios), 0, 'f', 2)
                  .arg(goal, QString::fromLatin1(Goal::atMost(processorRatios, most))));
    }
    return 0;
}
