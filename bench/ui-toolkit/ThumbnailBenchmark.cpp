// Wall time of 150-pixel thumbnails of 36 scans (24-megapixel JPEGs of about
// 8 MB), cold cache, all cores, against ImageMagick, vipsthumbnail and the
// djpeg floor. Prints figures; asserts nothing.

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
