// Start-up of the real rollkeep executable on a long-time user's catalogue:
// 1,000 rolls of 36 photos, 200 of them folder rolls on real folders of
// JPEG scans. Measured from the process's start to the main window listing
// the first roll's photos (the application's own log line says when), with
// the processor time the process spent until then and its peak memory;
// then on until every folder roll has been reconciled with its folder in
// the background (each coordinator's log line says when). Once with the
// catalogue current, once with it at the oldest schema that holds rolls, so
// that every later migration runs during start-up (and the first start
// after them records the identities of the folder rolls' scans, which the
// current catalogue holds already); then a new user's small catalogue
// (10 rolls of 20 photos, 5 of them folder rolls), current, judged as the
// large one; last, each of the migrations timed alone.

#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseMigrator.h"
#include "DatabaseQueue.h"
#include "FilmRoll.h"
#include "Goal.h"
#include "ProcessStatus.h"
#include "ProcessorTime.h"
#include "StepBound.h"
#include "StoredPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The rolls of a catalogue: every `folderEvery`th is a folder roll.
struct Size {
    int rolls;
    int photosPerRoll;
    int folderEvery;
    int folderRolls() const { return rolls / folderEvery; }
};
constexpr Size large{1000, 36, 5}; // 200 folder rolls
constexpr Size small{10, 20, 2};   // 5 folder rolls
constexpr int runs = 5;
const char* readyLine = "Main window lists the selected roll's";
// Logged once per folder roll, when its folder has been read after its
// watch began.
const char* reconciledLine = "is in step with its folder";

void writeScans(const QString& folder, int photosPerRoll)
{
    QDir().mkpath(folder);
    QImage image(120, 80, QImage::Format_RGB888);
    image.fill(QColor(90, 80, 70));
    for (int p = 1; p <= photosPerRoll; ++p)
        image.save(u"%1/IMG_%2.jpg"_s.arg(folder).arg(p, 4, 10, QLatin1Char('0')), "JPEG", 80);
}

// The catalogue at the schema of "v2_MetadataView", the first to hold
// rolls: roll 1 and the other collections list the loose scans, every
// fifth roll is tied to a folder of its own.
void makeOldCatalogue(const QString& path, const QString& scans, const Size& size)
{
    const QString loose = scans + u"/loose"_s;
    writeScans(loose, size.photosPerRoll);
    DatabaseQueue queue(path);
    DatabaseManager::migrator().migrate(queue, u"v2_MetadataView"_s);
    queue.write([&](Database& database) {
        for (int r = 1; r <= size.rolls; ++r) {
            const bool isFolder = r % size.folderEvery == 0;
            const QString folder = isFolder ? u"%1/Roll %2"_s.arg(scans).arg(r, 4, 10, QLatin1Char('0')) : loose;
            if (isFolder)
                writeScans(folder, size.photosPerRoll);
            database.execute(u"INSERT INTO \"filmRoll\" (\"id\", \"directoryURL\", \"captureDate\", \"dateAdvance\", "
                             u"\"aperture\", \"shutterSpeed\") VALUES (?, ?, '2020-01-01 09:00:00.000', 90, 8, 0.008)"_s,
                             {r, isFolder ? QVariant(StoredPath::encode(folder)) : QVariant()});
            for (int p = 1; p <= size.photosPerRoll; ++p) {
                const QString file = u"%1/IMG_%2.jpg"_s.arg(folder).arg(p, 4, 10, QLatin1Char('0'));
                database.execute(u"INSERT INTO \"filmPhoto\" (\"filmRollId\", \"url\") VALUES (?, ?)"_s,
                                 {r, StoredPath::encode(file)});
            }
        }
    });
}

struct Run {
    double milliseconds = -1;
    double processorMilliseconds = -1; // until the first roll was listed
    double reconciledMilliseconds = -1;
    double peakMegabytes = -1;
};

double peakMegabytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

Run startOnce(const QString& dataHome, const QString& configHome, int folderRolls)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, dataHome);
    environment.insert(u"XDG_CONFIG_HOME"_s, configHome);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess rollkeep;
    rollkeep.setProcessEnvironment(environment);
    rollkeep.setProcessChannelMode(QProcess::SeparateChannels);
    rollkeep.setStandardOutputFile(QProcess::nullDevice());

    Run run;
    QElapsedTimer timer;
    timer.start();
    rollkeep.start(QStringLiteral(ROLLKEEP_EXECUTABLE), {});
    rollkeep.setReadChannel(QProcess::StandardError);
    QByteArray seen;
    while (timer.elapsed() < 60000) {
        if (!rollkeep.waitForReadyRead(100) && rollkeep.state() == QProcess::NotRunning)
            break;
        seen += rollkeep.readAllStandardError();
        if (run.milliseconds < 0 && seen.contains(readyLine)) {
            run.milliseconds = double(timer.nsecsElapsed()) / 1e6;
            run.peakMegabytes = peakMegabytes(rollkeep.processId());
            run.processorMilliseconds = processorSecondsOf(rollkeep.processId()) * 1e3;
        }
        if (seen.count(reconciledLine) >= folderRolls) {
            run.reconciledMilliseconds = double(timer.nsecsElapsed()) / 1e6;
            if (run.milliseconds >= 0)
                break;
        }
    }
    rollkeep.kill();
    rollkeep.waitForFinished(10000);
    if (run.milliseconds < 0)
        std::fprintf(stderr, "rollkeep did not list the first roll's photos within 60 s:\n%s\n", seen.constData());
    else if (run.reconciledMilliseconds < 0)
        std::fprintf(stderr, "rollkeep reconciled %lld of %d folder rolls within 60 s\n",
                     static_cast<long long>(seen.count(reconciledLine)), folderRolls);
    return run;
}

// `goalMs`: every start must show the first roll's photos within it.
void measure(const char* name, const QString& pristine, const QTemporaryDir& work, double goalMs, const Size& size)
{
    // Each start is given 60 s.
    StepBound::begin(std::string("starts on the ") + name, std::chrono::minutes(2 * runs + 2));
    std::vector<double> times;
    std::vector<double> processor;
    std::vector<double> reconciled;
    double peak = 0;
    for (int i = 0; i < runs; ++i) {
        // Every run starts from the same file: the old one is migrated by each start.
        const QString dataHome = work.filePath(u"data-%1-%2"_s.arg(QString::fromLatin1(name)).arg(i));
        QDir().mkpath(dataHome + u"/Rollkeep"_s);
        QFile::copy(pristine, dataHome + u"/Rollkeep/Rollkeep.db"_s);
        const Run run = startOnce(dataHome, work.filePath(u"config"_s), size.folderRolls());
        if (run.milliseconds < 0)
            return;
        times.push_back(run.milliseconds);
        processor.push_back(run.processorMilliseconds);
        if (run.reconciledMilliseconds >= 0)
            reconciled.push_back(run.reconciledMilliseconds);
        peak = std::max(peak, run.peakMegabytes);
    }
    std::sort(times.begin(), times.end());
    std::sort(processor.begin(), processor.end());
    std::printf("%-34s median %7.1f ms  (min %7.1f, max %7.1f)  peak memory %6.1f MB  goal %.0f ms: %s\n", name,
                times[times.size() / 2], times.front(), times.back(), peak, goalMs, Goal::atMost(times, goalMs));
    std::printf("%-34s median %7.1f ms  (min %7.1f, max %7.1f)\n", "  its processor time until then",
                processor[processor.size() / 2], processor.front(), processor.back());
    if (reconciled.size() == times.size()) {
        std::sort(reconciled.begin(), reconciled.end());
        std::printf("%-34s median %7.1f ms  (min %7.1f, max %7.1f)\n", "  every folder roll reconciled",
                    reconciled[reconciled.size() / 2], reconciled.front(), reconciled.back());
    }
}

// Each migration's time on a copy of the old catalogue, in this process:
// where a start at the oldest schema spends its time.
void timeEachMigration(const QString& oldCatalogue, const QTemporaryDir& work)
{
    const QString copy = work.filePath(u"stepped.db"_s);
    QFile::remove(copy);
    QFile::copy(oldCatalogue, copy);
    DatabaseQueue queue(copy);
    QElapsedTimer clock;
    const QStringList applied = queue.read([](Database& database) { return DatabaseMigrator::appliedIdentifiers(database); });
    for (const QString& identifier : DatabaseManager::migrator().identifiers()) {
        if (applied.contains(identifier))
            continue;
        clock.restart();
        DatabaseManager::migrator().migrate(queue, identifier);
        std::printf("  migration %-24s %7.1f ms\n", qPrintable(identifier), double(clock.nsecsElapsed()) / 1e6);
    }
    clock.restart();
    queue.separateReads();
    std::printf("  the catalogue switched to its write-ahead log: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
}

// The catalogues of `size` in `folder`: at the oldest schema and current.
void makeCatalogues(const QString& folder, const Size& size, QString& oldCatalogue, QString& currentCatalogue)
{
    QDir().mkpath(folder);
    oldCatalogue = folder + u"/old.db"_s;
    currentCatalogue = folder + u"/current.db"_s;
    makeOldCatalogue(oldCatalogue, folder + u"/scans"_s, size);
    QFile::copy(oldCatalogue, currentCatalogue);
    // As the current version leaves a catalogue: every folder roll read
    // once, which records the identities of its scans' files.
    DatabaseQueue queue(currentCatalogue);
    DatabaseManager::prepare(queue);
    queue.write([](Database& database) {
        for (const FilmRoll& roll : FilmRoll::fetchAll(database, u"WHERE \"t\".\"directoryURL\" IS NOT NULL"_s))
            roll.readDirectoryContents(database);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Preparing the catalogues here logs every roll; only the figures matter.
    QLoggingCategory::setFilterRules(u"*.debug=false\n*.info=false"_s);
    StepBound::begin("making the catalogues", std::chrono::minutes(10));
    QTemporaryDir work;
    QString oldCatalogue, currentCatalogue, oldSmall, currentSmall;
    makeCatalogues(work.filePath(u"large"_s), large, oldCatalogue, currentCatalogue);
    makeCatalogues(work.filePath(u"small"_s), small, oldSmall, currentSmall);
    // A returning user: the first-run sheet is done.
    QDir().mkpath(work.filePath(u"config/Rollkeep"_s));
    QFile settings(work.filePath(u"config/Rollkeep/Rollkeep.conf"_s));
    settings.open(QIODevice::WriteOnly);
    settings.write("[General]\nonboardingComplete=true\n");
    settings.close();

    std::printf("load average %s\n", qPrintable(loadAverage()));
    std::printf("%d rolls of %d photos, %d folder rolls on real folders; %d starts each (goal: 1 s current, 2 s migrating)\n",
                large.rolls, large.photosPerRoll, large.folderRolls(), runs);
    measure("current catalogue", currentCatalogue, work, 1000, large);
    measure("oldest schema (all migrations)", oldCatalogue, work, 2000, large);
    std::printf("%d rolls of %d photos, %d folder rolls on real folders; %d starts (goal: 1 s)\n", small.rolls,
                small.photosPerRoll, small.folderRolls(), runs);
    measure("small catalogue, current", currentSmall, work, 1000, small);
    StepBound::begin("each migration timed alone", std::chrono::minutes(5));
    timeEachMigration(oldCatalogue, work);
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return 0;
}
