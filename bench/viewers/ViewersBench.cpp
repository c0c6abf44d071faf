// "Edit Metadata" on 36 selected photos of a folder roll of real 6000x4000
// JPEG scans, as the user does it: the application with its main window on
// the roll, every photo selected, and the photo table's context menu entry,
// which opens one viewer window per photo. Measured until every window
// shows its picture: the resident memory before and after, the increase and
// the peak, the time, and the longest time the GUI thread's event loop was
// held while the windows opened. Goals: the 36 windows add under 600 MB; no
// event-loop gap over 50 ms.
//
// A viewer decodes its picture for the screen it is on, so the runs are
// made on two screens: 1920x1200 at 1x and 3840x2160 at 2x. Each run is a
// process of its own (this program started again with --run), so that no
// run finds the pictures, the caches or the heap of another.
// Build and run: bash bench/run.sh viewers
// ROLLKEEP_BENCH_ROUNDS sets the number of runs on each screen (default 5).
#include "ActivityManager.h"
#include "ContentView.h"
#include "EventLoopWait.h"
#include "FilmRoll.h"
#include "FreedMemory.h"
#include "GapMeter.h"
#include "Goal.h"
#include "MainWindow.h"
#include "MetadataViewerWindow.h"
#include "PhotoMetadataView.h"
#include "PhotoTable.h"
#include "PhotoTableMenu.h"
#include "PhotoThumbnailDelegate.h"
#include "PhotoView.h"
#include "ProcessStatus.h"
#include "RollkeepApp.h"
#include "RollManager.h"
#include "RollView.h"
#include "ScanFolder.h"
#include "SoftwareUpdater.h"
#include "StepBound.h"
#include "ThumbnailCache.h"
#include "ThumbnailImage.h"
#include "UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int photoCount = 36;
constexpr QSize scanSize(6000, 4000);
// Distinct pictures; the others are copies of them under their own names.
constexpr int distinctScans = 6;
constexpr int waitLimitMs = 120000;
const char* runOption = "--run";
const char* figuresTag = "figures";

bool waitFor(const std::function<bool()>& done)
{
    return ::waitFor(done, waitLimitMs);
}

// A screen's size in its device pixels; the offscreen platform takes it in
// device-independent ones.
struct Screen
{
    const char* name;
    int width;
    int height;
    int ratio;
};

constexpr Screen screens[] = { { "1920x1200 at 1x", 1920, 1200, 1 }, { "3840x2160 at 2x", 3840, 2160, 2 } };

void settle(int milliseconds)
{
    runEventLoopFor(milliseconds);
}

// Whether the viewer of the photo is open and draws its final picture.
bool showsPicture(const RollkeepApp& app, qint64 photoID)
{
    const MetadataViewerWindow* window = app.metadataViewer(photoID);
    if (!window || !window->view() || !window->view()->photoView())
        return false;
    const PhotoView* view = window->view()->photoView();
    return view->isLoaded() && view->image()->showsFullSize();
}

// The offscreen platform says at every window shown that it cannot do
// what only a desktop's window manager does; the rest is let through.
QtMessageHandler nextHandler = nullptr;

void passMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(u"This plugin does not support"_s))
        return;
    if (nextHandler)
        nextHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// One run, in this process: prints the figures line.
int run(const QString& folder)
{
    nextHandler = qInstallMessageHandler(passMessage);
    RollkeepApp::setApplicationIdentity();
    QSettings().setValue(SoftwareUpdater::automaticallyChecksKey, false);
    UserDefaults().setOnboardingComplete(true);
    RollkeepApp app;
    const FilmRoll roll = app.rollManager().addRoll(folder, FileSource::filmScanner).result();
    app.activityManager().selectRollID(roll.id);
    app.showMainWindow();
    const auto table = [&] { return app.mainWindow()->contentView()->rollView()->table(); };
    if (!waitFor([&] { return table()->rollID() == roll.id && table()->model()->rowCount() == photoCount; })) {
        std::fprintf(stderr, "The roll's %d photos were not listed\n", photoCount);
        return 1;
    }
    // The main window as the user has it before the menu: the table's
    // thumbnails drawn, nothing left to do.
    settle(500);
    waitFor([&] { return table()->thumbnailDelegate()->pendingCount() == 0; });
    settle(500);

    PhotoTable* photos = table();
    photos->selectAll();
    const QList<qint64> ids = photos->menuPhotoIDs(photos->model()->index(0, 1));
    if (ids.size() != photoCount) {
        std::fprintf(stderr, "%lld photos selected instead of %d\n", (long long)ids.size(), photoCount);
        return 1;
    }
    PhotoTableMenu* menu = photos->makeMenu(ids);
    QAction* editMetadata = menu->action(u"Edit Metadata"_s);
    if (!editMetadata) {
        std::fprintf(stderr, "The menu has no \"Edit Metadata\"\n");
        return 1;
    }

    const qint64 before = processMegabytes("VmRSS:");
    qint64 milliseconds = 0;
    qint64 gap = 0;
    double work = 0;
    double queued = 0;
    double blocked = 0;
    {
        GapMeter gaps;
        QElapsedTimer clock;
        clock.start();
        editMetadata->trigger();
        const bool shown = waitFor([&] {
            return std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return showsPicture(app, id); });
        });
        if (!shown) {
            std::fprintf(stderr, "Not every viewer showed its picture within %d ms\n", waitLimitMs);
            return 1;
        }
        // Their last paints.
        QCoreApplication::processEvents();
        milliseconds = clock.elapsed();
        gap = gaps.longest();
        work = gaps.longestWork();
        queued = gaps.longestQueued();
        blocked = gaps.longestBlocked();
    }
    const qint64 after = processMegabytes("VmRSS:");
    const qint64 peak = processMegabytes("VmHWM:");
    const QImage kept = app.metadataViewer(ids.first())->view()->photoView()->image()->image();
    std::printf("%s %lld %lld %lld %lld %lld %d %d %lld %.1f %.1f %.1f\n", figuresTag, before, after, peak, milliseconds,
        gap, kept.width(), kept.height(), ThumbnailCache::shared().usedBytes() / (1024 * 1024), work, queued, blocked);
    std::fflush(stdout);
    delete menu;
    return 0;
}

double percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * size_t(percent) / 100)];
}

// With a `goal`, every run must be under it.
void printFigure(const char* name, const std::vector<double>& values, const char* unit,
    std::optional<double> goal = std::nullopt)
{
    std::printf("  %-26s median %6.0f %s (%.0f to %.0f)", name, percentile(values, 50), unit,
        percentile(values, 0), percentile(values, 100));
    if (goal)
        std::printf("   (goal < %.0f %s: %s)", *goal, unit, Goal::below(values, *goal));
    std::printf("\n");
}

// The runs on one screen, each in a process of its own.
bool measure(const Screen& screen, const QString& folder, const QString& home, int rounds)
{
    const QString config = u"%1/screen-%2x%3.json"_s.arg(home).arg(screen.width).arg(screen.ratio);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(u"{ \"screens\": [ { \"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
               u"\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": %3 } ] }\n"_s
                   .arg(screen.width / screen.ratio)
                   .arg(screen.height / screen.ratio)
                   .arg(screen.ratio)
                   .toUtf8());
    file.close();

    std::vector<double> before, after, increase, peak, times, gaps, work, queued, blocked;
    QString kept;
    qint64 cacheMegabytes = 0;
    const QString loadAtStart = loadAverage();
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir runFolders;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
        environment.insert(u"XDG_DATA_HOME"_s, runFolders.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, runFolders.filePath(u"config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, runFolders.filePath(u"cache"_s));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(runOption), folder });
        if (!process.waitForFinished(waitLimitMs * 2) || process.exitCode() != 0) {
            std::printf("  run %d failed (exit code %d)\n", round + 1, process.exitCode());
            return false;
        }
        const QByteArray output = process.readAllStandardOutput();
        QList<QByteArray> fields;
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith(figuresTag))
                fields = line.split(' ');
        }
        if (fields.size() != 12) {
            std::printf("  run %d printed no figures\n", round + 1);
            return false;
        }
        before.push_back(fields[1].toDouble());
        after.push_back(fields[2].toDouble());
        increase.push_back(fields[2].toDouble() - fields[1].toDouble());
        peak.push_back(fields[3].toDouble());
        times.push_back(fields[4].toDouble());
        gaps.push_back(fields[5].toDouble());
        kept = QString::fromLatin1(fields[6] + 'x' + fields[7]);
        cacheMegabytes = fields[8].toLongLong();
        work.push_back(fields[9].toDouble());
        queued.push_back(fields[10].toDouble());
        blocked.push_back(fields[11].toDouble());
    }
    std::printf("screen %s: %d runs, load average %s at the start, %s at the end\n", screen.name, rounds,
        qPrintable(loadAtStart), qPrintable(loadAverage()));
    printFigure("resident before:", before, "MB");
    printFigure("resident, all shown:", after, "MB");
    printFigure("increase:", increase, "MB", 600);
    printFigure("peak (VmHWM):", peak, "MB");
    printFigure("until all shown:", times, "ms");
    printFigure("longest event-loop gap:", gaps, "ms", 50);
    // Split by the kernel's account: on a busy machine the wait for a
    // processor is the machine's, not the program's.
    printFigure("  longest own work:", work, "ms");
    printFigure("  longest processor wait:", queued, "ms");
    printFigure("  longest blocked:", blocked, "ms");
    std::printf("  picture a viewer keeps: %s; thumbnail cache: %lld MB\n", qPrintable(kept), cacheMegabytes);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool isRun = argc == 3 && qstrcmp(argv[1], runOption) == 0;
    if (!isRun)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QApplication application(argc, argv);
    if (isRun)
        return run(QString::fromLocal8Bit(argv[2]));
    StepBound::begin("the viewers benchmark, every run", std::chrono::minutes(40));

    const int rounds = qEnvironmentVariableIsSet("ROLLKEEP_BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("ROLLKEEP_BENCH_ROUNDS"))
        : 5;
    QTemporaryDir home;
    std::printf("Making %d JPEGs of %dx%d pixels (%d distinct)...\n", photoCount, scanSize.width(),
        scanSize.height(), distinctScans);
    std::fflush(stdout);
    const QString folder = makeScanFolder(home.filePath(u"Roll"_s), photoCount, distinctScans, scanSize);
    std::printf("viewers: \"Edit Metadata\" on %d selected photos, %d processors\n", photoCount,
        QThread::idealThreadCount());
    for (const Screen& screen : screens) {
        if (!measure(screen, folder, home.path(), rounds))
            return 1;
    }
    return 0;
}
