// The roll writer's whole write, from catalogue to files, against exiftool
// run alone on the same files with the same configuration and arguments in
// one command for the whole roll, and against copying the files with cp.
//
// exiftool alone is given two exchange files. The first holds the values
// the writer's commands hand exiftool for each scan: the roll's facts and
// the removals of the companion tags the scan may hold. It changes with
// what the writer sends, so it shows the cost of the writer's own way of
// sending (its commands, its looks at each scan) and not the cost of what
// it sends. The second is fixed: the roll's facts alone, without any
// removal, the exchange file of the writes made before scans were looked
// at and companion tags removed; against it, a write that sends more, or
// sends it more slowly, shows.
//
// Every round starts each contestant on fresh copies of the scans (flushed
// to disk first, and dated a minute back, as scans that arrived a while
// ago), and the rounds rotate which one goes first. The first write is a
// new writer's, its exiftool process start included; the second write
// follows it on the same process. A third write, by another new writer, is
// of copies made just before it: the writer waits for scans changed in the
// last moments to settle. Prints the medians of the rounds with their
// spread, whether each goal is met, and checks with a read-back that the
// writer and exiftool alone wrote the same metadata.
//
//   bash bench/run.sh roll-metadata
//
// ROLLKEEP_BENCH_TIFF=0 leaves out the 16-bit TIFF roll (1.7 GB on disk),
// ROLLKEEP_BENCH_LONG=0 the roll of 1,000 small scans;
// ROLLKEEP_BENCH_ROUNDS sets the number of rounds (at least 5, default 9);
// ROLLKEEP_BENCH_WATCHED_ONLY=1 measures the watched roll's write alone.

#include "AsyncExiftool.h"
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "EventLoopWait.h"
#include "ExiftoolCommand.h"
#include "ExiftoolConfigFile.h"
#include "FilmPhoto.h"
#include "FilmRollWriter.h"
#include "FreedMemory.h"
#include "MetadataExchangeDocument.h"
#include "PhotoMetadata.h"
#include "RemovedTags.h"
#include "ProcessorTime.h"
#include "ScanMetadataBlocks.h"
#include "StepBound.h"
#include "StorageCoordinator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(
            stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

double seconds(const std::function<void()>& body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The wall time of `body`, and the processor time this process and its
// children (exiftool) spent meanwhile.
double seconds(const std::function<void()>& body, double& processor)
{
    const ProcessorTime before = ProcessorTime::now();
    const double wall = seconds(body);
    processor = (ProcessorTime::now() - before).total();
    return wall;
}

struct Spread
{
    double median;
    double low;
    double high;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

QString describe(const Spread& s, const char* unit)
{
    return u"median %1 %4 (min %2, max %3)"_s.arg(s.median, 0, 'f', 3)
        .arg(s.low, 0, 'f', 3)
        .arg(s.high, 0, 'f', 3)
        .arg(QString::fromLatin1(unit));
}

// A ratio's goal, judged on the median of the rounds.
QString goal(const Spread& s, double limit)
{
    return u"goal at most %1 (median): %2"_s.arg(limit, 0, 'f', 2).arg(s.median <= limit ? u"met"_s : u"NOT met"_s);
}

// The roll's exchange file as it was before the writer removed companion
// tags: every removal left out.
void writeWithoutRemovals(const QString& rollJson, const QString& target)
{
    QFile source(rollJson);
    source.open(QIODevice::ReadOnly);
    QJsonArray images = QJsonDocument::fromJson(source.readAll()).array();
    for (auto image = images.begin(); image != images.end(); ++image) {
        QJsonObject values = image->toObject();
        for (const QString& key : values.keys()) {
            if (values.value(key) == QJsonValue(QString::fromLatin1(RemovedTags::removalValue)))
                values.remove(key);
        }
        *image = values;
    }
    QFile file(target);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(images).toJson());
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"unknown"_s;
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// The metadata of a file as exiftool reads it back, less what belongs to
// the file rather than to its metadata (names, dates, sizes).
QJsonObject readBack(const QString& file)
{
    const QByteArray json = run(u"exiftool"_s, { u"-json"_s, u"-G1"_s, u"-n"_s, u"-a"_s, file });
    QJsonObject tags = QJsonDocument::fromJson(json).array().first().toObject();
    for (const QString& key : tags.keys()) {
        if (key == u"SourceFile"_s || key.startsWith(u"System:"_s) || key.startsWith(u"ExifTool:"_s))
            tags.remove(key);
    }
    return tags;
}

QStringList differences(const QJsonObject& left, const QJsonObject& right)
{
    QStringList keys = left.keys() + right.keys();
    keys.removeDuplicates();
    QStringList found;
    for (const QString& key : keys) {
        if (left.value(key) != right.value(key))
            found << key;
    }
    return found;
}

void bench(const QString& label, const QImage& image, const char* format, int count, int rounds)
{
    // A round of the longest roll takes about a minute on a quiet machine.
    StepBound::begin(label.toStdString() + ", every round", std::chrono::minutes(10 * rounds));
    QTemporaryDir folder;
    const QString extension = QString::fromLatin1(format).toLower();
    const QString pristine = folder.filePath(u"pristine."_s + extension);
    image.save(pristine, format, 95);
    const QString scans = folder.filePath(u"scans"_s);
    QDir().mkpath(scans);
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << scans + u"/frame_%1.%2"_s.arg(i, 3, 10, QLatin1Char('0')).arg(extension);
    const auto freshCopies = [&](bool arrivedAWhileAgo = true) {
        const timespec minuteAgo { ::time(nullptr) - 60, 0 };
        const timespec times[2] = { minuteAgo, minuteAgo };
        for (const QString& file : files) {
            QFile::remove(file);
            QFile::copy(pristine, file);
            if (arrivedAWhileAgo)
                ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
        }
        // Nothing of the copies is left to write back while a contestant runs.
        ::sync();
    };
    freshCopies();
    const double megabytes = double(QFileInfo(pristine).size()) / 1e6;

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
        roll.aperture = 5.6;
        roll.focalLength = 50;
        roll.insert(db);
        const qint64 id = db.lastInsertRowId();
        for (const QString& file : files)
            FilmPhoto::fromFilePath(file, id).insert(db);
        return id;
    });

    // exiftool alone reads exchange files of its own: the values the
    // writer hands exiftool for each scan (its removals chosen by what each
    // fresh copy holds, as the writer chooses them), and the fixed form.
    const QString sameJson = folder.filePath(u"same.json"_s);
    const QString fixedJson = folder.filePath(u"fixed.json"_s);
    {
        FilmRollWriter jsonOnly(rollID);
        jsonOnly.writeMetadata(queue, true).waitForFinished();
        const QList<CameraMetadata> records = jsonOnly.metadata().result();
        QList<const MetadataImage*> images;
        QList<ScanMetadataBlocks> blocks;
        for (const CameraMetadata& record : records) {
            images.append(&record);
            blocks.append(ScanMetadataBlocks::of(record.sourceURL()));
        }
        QFile same(sameJson);
        same.open(QIODevice::WriteOnly);
        same.write(MetadataExchangeDocument::encode(
            images, [&blocks](qsizetype index, QStringView key) { return blocks[index].mayHold(key); }));
        same.close();
        writeWithoutRemovals(jsonOnly.jsonURL(), fixedJson);
    }
    const auto exiftoolAlone = [&](const QString& json) {
        run(u"exiftool"_s,
            QStringList { u"-config"_s, ExiftoolConfigFile::path() }
                + ExiftoolCommand::writeImages(json, files, true).arguments);
    };

    std::vector<double> firstRatios, secondRatios, fixedRatios, firstTimes, secondTimes, aloneTimes, fixedTimes,
        copyTimes, justCopiedTimes;
    // Processor time of every process involved (this one and its exiftool).
    std::vector<double> firstProcessor, aloneProcessor, fixedProcessor, firstProcessorRatios, fixedProcessorRatios;
    QStringList unequal;
    for (int round = 0; round < rounds; ++round) {
        double first = 0, second = 0, alone = 0, fixed = 0;
        double firstCpu = 0, aloneCpu = 0, fixedCpu = 0;
        QJsonObject writtenByWriter, writtenAlone;
        const std::function<void()> contestants[] = {
            [&] {
                freshCopies();
                FilmRollWriter rollWriter(rollID);
                first = seconds([&] { rollWriter.writeMetadata(queue).waitForFinished(); }, firstCpu);
                second = seconds([&] { rollWriter.writeMetadata(queue).waitForFinished(); });
                if (round == 0)
                    writtenByWriter = readBack(files.first());
            },
            [&] {
                freshCopies();
                alone = seconds([&] { exiftoolAlone(sameJson); }, aloneCpu);
                if (round == 0)
                    writtenAlone = readBack(files.first());
            },
            [&] {
                freshCopies();
                fixed = seconds([&] { exiftoolAlone(fixedJson); }, fixedCpu);
            },
        };
        for (int turn = 0; turn < 3; ++turn)
            contestants[(round + turn) % 3]();
        if (round == 0) {
            unequal = differences(writtenByWriter, writtenAlone);
            std::printf("  read-back of the first scan: %lld tags, %s\n",
                static_cast<long long>(writtenAlone.size()),
                unequal.isEmpty() ? "the same from both"
                                  : qPrintable(u"differing in "_s + unequal.join(u", "_s)));
        }
        freshCopies(false);
        {
            FilmRollWriter rollWriter(rollID);
            justCopiedTimes.push_back(seconds([&] { rollWriter.writeMetadata(queue).waitForFinished(); }));
        }
        freshCopies();
        const QString copies = folder.filePath(u"copies"_s);
        QDir(copies).removeRecursively();
        QDir().mkpath(copies);
        copyTimes.push_back(seconds([&] { run(u"cp"_s, files + QStringList { copies }); }));
        firstTimes.push_back(first);
        secondTimes.push_back(second);
        aloneTimes.push_back(alone);
        fixedTimes.push_back(fixed);
        firstRatios.push_back(first / alone);
        secondRatios.push_back(second / alone);
        fixedRatios.push_back(first / fixed);
        firstProcessor.push_back(firstCpu);
        aloneProcessor.push_back(aloneCpu);
        fixedProcessor.push_back(fixedCpu);
        firstProcessorRatios.push_back(firstCpu / aloneCpu);
        fixedProcessorRatios.push_back(firstCpu / fixedCpu);
    }

    std::printf("%s: %d files of %.1f MB, %d rounds\n", qPrintable(label), count, megabytes, rounds);
    std::printf("  roll writer, first write (process start included): %s\n",
        qPrintable(describe(spread(firstTimes), "s")));
    std::printf("  roll writer, second write (same process):          %s\n",
        qPrintable(describe(spread(secondTimes), "s")));
    std::printf("  roll writer, first write on scans copied just now: %s\n",
        qPrintable(describe(spread(justCopiedTimes), "s")));
    std::printf("  exiftool alone, the values the writer sends:      %s\n",
        qPrintable(describe(spread(aloneTimes), "s")));
    std::printf("  exiftool alone, fixed (facts without removals):   %s\n",
        qPrintable(describe(spread(fixedTimes), "s")));
    std::printf("  cp:                                                %s\n",
        qPrintable(describe(spread(copyTimes), "s")));
    const Spread first = spread(firstRatios);
    const Spread fixed = spread(fixedRatios);
    std::printf("  first write / exiftool alone, same values:  %s; %s\n", qPrintable(describe(first, "")),
        qPrintable(goal(first, 1.10)));
    std::printf("  first write / exiftool alone, fixed:        %s; %s\n", qPrintable(describe(fixed, "")),
        qPrintable(goal(fixed, 1.10)));
    std::printf("  second write / exiftool alone, same values: %s\n", qPrintable(describe(spread(secondRatios), "")));
    std::printf("  processor time, first write (with its exiftool): %s\n",
        qPrintable(describe(spread(firstProcessor), "s")));
    std::printf("  processor time, exiftool alone, same values:     %s\n",
        qPrintable(describe(spread(aloneProcessor), "s")));
    std::printf("  processor time, exiftool alone, fixed:           %s\n",
        qPrintable(describe(spread(fixedProcessor), "s")));
    const Spread firstProcessorRatio = spread(firstProcessorRatios);
    const Spread fixedProcessorRatio = spread(fixedProcessorRatios);
    std::printf("  processor time, first write / exiftool alone, same values: %s; %s\n",
        qPrintable(describe(firstProcessorRatio, "")), qPrintable(goal(firstProcessorRatio, 1.10)));
    std::printf("  processor time, first write / exiftool alone, fixed:       %s; %s\n",
        qPrintable(describe(fixedProcessorRatio, "")), qPrintable(goal(fixedProcessorRatio, 1.10)));
}

// Waits until this process spends under 5 ms of processor time in 500 ms;
// false once `limitMs` have passed without that.
bool waitUntilQuiet(int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMs) {
        const double spent = ProcessorTime::ownNow();
        runEventLoopFor(500);
        if (ProcessorTime::ownNow() - spent < 0.005)
            return true;
    }
    return false;
}

// What the application itself spends while a watched folder roll is
// written: the roll's coordinator hears every scan exiftool rewrites. The
// processor time of this process (the writer, the watch and the
// coordinator, every thread) against that of its exiftool, from the write's
// start until the coordinator has handled what the write made it hear of
// (the process quiet for a moment after the write). Goal: the process's
// own at most 15 % of exiftool's, on the median of the rounds.
void watchedWrite(const QImage& image, int count, int rounds)
{
    StepBound::begin("the write of a watched folder roll, every round", std::chrono::minutes(5 * rounds));
    QTemporaryDir folder;
    const QString pristine = folder.filePath(u"pristine.jpg"_s);
    image.save(pristine, "JPEG", 95);
    const QString scans = folder.filePath(u"Roll 1"_s);
    QDir().mkpath(scans);
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << scans + u"/frame_%1.jpg"_s.arg(i, 4, 10, QLatin1Char('0'));
    const timespec minuteAgo { ::time(nullptr) - 60, 0 };
    const timespec times[2] = { minuteAgo, minuteAgo };
    for (const QString& file : files) {
        QFile::copy(pristine, file);
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
    }
    ::sync();

    DatabaseQueue queue(folder.filePath(u"Rollkeep.db"_s));
    DatabaseManager::prepare(queue);
    const qint64 rollID = queue.write([&](Database& db) {
        FilmRoll roll;
        roll.name = u"Roll 1"_s;
        roll.directoryURL = scans;
        roll.captureDate = QDateTime::currentDateTimeUtc();
        roll.dateAdvance = 60;
        roll.insert(db);
        return db.lastInsertRowId();
    });
    const auto photoCount = [&] {
        return queue.read([&](Database& db) {
            return db.scalar(u"SELECT count(*) FROM filmPhoto WHERE filmRollId = ?"_s, { rollID }).toLongLong();
        });
    };
    const auto coordinator = StorageCoordinator::create(rollID, scans, queue);
    // As the application does: every path whose content changed is passed
    // to the GUI thread, where the thumbnails hear of it.
    qint64 contentChanges = 0;
    coordinator->onContentChanged([&contentChanges](const QString&, bool) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&contentChanges] { ++contentChanges; }, Qt::QueuedConnection);
    });
    coordinator->begin();
    // The catch-up that follows the watch's start lists the scans.
    QElapsedTimer caughtUp;
    caughtUp.start();
    while (photoCount() < count && caughtUp.elapsed() < 120000)
        runEventLoopFor(50);
    if (photoCount() < count) {
        std::printf("watched roll: waited 120 s for the catch-up to list %d scans, %lld listed; not measured\n",
            count, photoCount());
        return;
    }

    // Stands for the roll's photo table: its list is read again on each
    // change notice that names the photos, as the views' queries do.
    qint64 refetches = 0;
    QObject::connect(&queue, &DatabaseQueue::databaseChanged, &queue, [&](const QSet<QString>& tables) {
        if (!tables.contains(u"filmPhoto"_s))
            return;
        ++refetches;
        queue.read([&](Database& db) { return PhotoMetadata::filterFilmRoll(db, rollID, {}); });
    });

    std::vector<double> own, exiftool, shares, walls;
    // Where this process's own time goes, by thread name, in each round.
    QHash<QString, std::vector<double>> byThread;
    for (int round = 0; round < rounds; ++round) {
        waitUntilQuiet(60000);
        const ProcessorTime before = ProcessorTime::now();
        const ThreadTimes threadsBefore = ThreadTimes::now();
        ThreadTimes threadsAfterWrite;
        QElapsedTimer wall;
        wall.start();
        {
            FilmRollWriter writer(rollID);
            QFuture<void> write = writer.writeMetadata(queue);
            // Asleep until the write ends, as the application's window is.
            QEventLoop loop;
            QFutureWatcher<void> watcher;
            QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
            watcher.setFuture(write);
            if (!write.isFinished())
                loop.exec();
            // The writer's threads end with it.
            threadsAfterWrite = ThreadTimes::now();
        }
        walls.push_back(double(wall.nsecsElapsed()) / 1e9);
        // Until the watch and the coordinator are done with what the write
        // made them hear of.
        if (!waitUntilQuiet(60000))
            std::printf("  round %d: the coordinator was still busy 60 s after the write; measured until then\n",
                round + 1);
        const ProcessorTime spent = ProcessorTime::now() - before;
        const QHash<QString, double> threads
            = ThreadTimes::spentByName(threadsBefore, {ThreadTimes::now(), threadsAfterWrite});
        for (auto thread = threads.cbegin(); thread != threads.cend(); ++thread)
            byThread[thread.key()].push_back(thread.value());
        own.push_back(spent.own);
        exiftool.push_back(spent.children);
        shares.push_back(spent.own / spent.children);
    }
    const qint64 photos = photoCount();
    const Spread share = spread(shares);
    std::printf("1,000 small JPEG scans of a watched folder roll (its coordinator running), %d rounds:\n", rounds);
    std::printf("  write, wall time:                                  %s\n", qPrintable(describe(spread(walls), "s")));
    std::printf("  processor time of this process (writer and watch): %s\n", qPrintable(describe(spread(own), "s")));
    std::printf("  processor time of its exiftool:                    %s\n",
        qPrintable(describe(spread(exiftool), "s")));
    std::printf("  own / exiftool's:  %s; goal at most 0.15 (median): %s\n", qPrintable(describe(share, "")),
        share.median <= 0.15 ? "met" : "NOT met");
    // Threads not seen in every round (one ran only where a thread of the
    // pool was needed) count 0 in the others.
    QStringList names = byThread.keys();
    std::sort(names.begin(), names.end());
    std::printf("  of this process's own, by thread (median of the rounds):\n");
    for (const QString& name : std::as_const(names)) {
        std::vector<double> times = byThread.value(name);
        times.resize(size_t(rounds), 0.0);
        std::printf("    %-20s %s\n", qPrintable(name), qPrintable(describe(spread(times), "s")));
    }
    std::printf("  %lld photos in the roll after (of %d); its list read again %lld times on change notices; %lld "
                "changes of content heard of\n",
        photos, count, refetches, contentChanges);
}

// Where a first write's time goes besides exiftool's own work: the catalogue
// read and the exchange file, and starting the process until it answers.
void breakdown()
{
    StepBound::begin("where a first write's time goes", std::chrono::minutes(5));
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(u"Rollkeep.db"_s));
    DatabaseManager::prepare(queue);
    const qint64 rollID = queue.write([&](Database& db) {
        FilmRoll roll;
        roll.name = u"Breakdown"_s;
        roll.insert(db);
        const qint64 id = db.lastInsertRowId();
        for (int i = 0; i < 36; ++i)
            FilmPhoto::fromFilePath(folder.filePath(u"frame_%1.jpg"_s.arg(i)), id).insert(db);
        return id;
    });
    std::vector<double> exchange, start, answer, alone;
    for (int round = 0; round < 7; ++round) {
        FilmRollWriter writer(rollID);
        exchange.push_back(seconds([&] { writer.writeMetadata(queue, true).waitForFinished(); }));
        AsyncExiftool bridge;
        start.push_back(seconds([&] { bridge.startExiftool().waitForFinished(); }));
        answer.push_back(seconds([&] { bridge.sendCommand(QStringList { u"-ver"_s }).waitForFinished(); }));
        alone.push_back(seconds([&] {
            run(u"exiftool"_s, { u"-config"_s, ExiftoolConfigFile::path(), u"-ver"_s });
        }));
    }
    std::printf("Where a first write's time goes (36 photos, 7 rounds):\n");
    std::printf(
        "  catalogue read and exchange file:            %s\n", qPrintable(describe(spread(exchange), "s")));
    std::printf(
        "  stay-open process started:                   %s\n", qPrintable(describe(spread(start), "s")));
    std::printf(
        "  its first answer (\"-ver\"):                   %s\n", qPrintable(describe(spread(answer), "s")));
    std::printf(
        "  exiftool alone, start to exit (\"-ver\"):      %s\n", qPrintable(describe(spread(alone), "s")));
}

} // namespace

int main(int argc, char** argv)
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QCoreApplication application(argc, argv);
    // Each figure shows as soon as it is known, even into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = std::max(5,
        qEnvironmentVariableIntValue("ROLLKEEP_BENCH_ROUNDS") > 0
            ? qEnvironmentVariableIntValue("ROLLKEEP_BENCH_ROUNDS")
            : 9);
    std::printf("load average: %s on %d cores\n", qPrintable(loadAverage()), QThread::idealThreadCount());
    // Noise at quality 95: about 8 MB a JPEG, and a small one.
    const QImage large = noise(3150, 2170, QImage::Format_RGB32);
    const QImage small = noise(640, 480, QImage::Format_RGB32);
    watchedWrite(small, 1000, rounds);
    if (qEnvironmentVariable("ROLLKEEP_BENCH_WATCHED_ONLY") == u"1"_s)
        return 0;
    breakdown();
    bench(u"36 JPEG scans"_s, large, "JPEG", 36, rounds);
    // Small scans, where what each scan's command costs beside exiftool's
    // own work shows most.
    bench(u"36 small JPEG scans"_s, small, "JPEG", 36, rounds);
    if (qEnvironmentVariable("ROLLKEEP_BENCH_LONG") != u"0"_s)
        bench(u"1,000 small JPEG scans"_s, small, "JPEG", 1000, rounds);
    if (qEnvironmentVariable("ROLLKEEP_BENCH_TIFF") != u"0"_s) {
        // Written as 16-bit RGB, 6 bytes a pixel: 140 MB.
        bench(u"12 16-bit TIFF scans"_s, noise(5000, 4670, QImage::Format_RGBX64), "TIFF", 12, rounds);
    }
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}
