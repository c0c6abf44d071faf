// Figures for the first listing of a large roll folder: a folder of 1,000
// JPEG scans added as a folder roll through the real roll manager, from the
// add to the moment its 1,000 photo rows are stored and the roll's watch
// reports the folder's first check, and then to the moment every scan's
// content fingerprint is recorded (read a while after that check, outside
// the catalogue's write); and the roll manager started on the catalogue this
// left, until the watch's catch-up at start-up reports the folder checked.
// The add is measured with the scans' pages in the page cache, as right
// after they were copied, and with them dropped, as from a disk not read
// since; the start-up with them dropped. Wall time and
// the processor time of the whole process (every thread) are given, on the
// work disk and on an exFAT volume (a loop-mounted image through
// exfat-fuse, whose daemon's processor time is not counted) where the
// machine allows one.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWait.h"
#include "ExfatVolume.h"
#include "FreedMemory.h"
#include "Goal.h"
#include "ProcessStatus.h"
#include "ProcessorTime.h"
#include "RollManager.h"
#include "ScanFolder.h"
#include "StepBound.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int scanCount = 1000;
// Distinct pictures the scans are made of, half of each size.
constexpr int pictures = 40;
const QSize smallScan(1200, 800);
const QSize largeScan(3000, 2000);

using std::chrono::minutes;

// The scans of the roll: each of the pictures' JPEGs with a comment block of
// its own after the start marker, so that no two scans share their contents
// or their size, as no two frames of a film do.
QString makeRollFolder(const QString& root)
{
    const QString small = makeScanFolder(root + QStringLiteral("/small"), pictures / 2, pictures / 2, smallScan);
    const QString large = makeScanFolder(root + QStringLiteral("/large"), pictures / 2, pictures / 2, largeScan);
    QList<QByteArray> sources;
    for (const QString& folder : {small, large}) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            QFile source(file.filePath());
            source.open(QIODevice::ReadOnly);
            sources.append(source.readAll());
        }
        QDir(folder).removeRecursively();
    }
    const QString roll = root + QStringLiteral("/Roll 1");
    QDir().mkpath(roll);
    for (int index = 0; index < scanCount; ++index) {
        const QByteArray& source = sources[index % sources.size()];
        QByteArray comment = QStringLiteral("Frame %1").arg(index).toLatin1();
        comment.append(QByteArray(index, ' '));
        const int length = int(comment.size()) + 2;
        QByteArray scan = source.left(2);
        scan.append(char(0xFF)).append(char(0xFE)).append(char(length >> 8)).append(char(length & 0xFF));
        scan.append(comment).append(source.mid(2));
        QFile file(roll + QStringLiteral("/scan_%1.jpg").arg(index, 4, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(scan);
    }
    return roll;
}

QString sizesOf(const QString& folder)
{
    qint64 smallest = -1;
    qint64 largest = 0;
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        smallest = smallest < 0 ? file.size() : std::min(smallest, file.size());
        largest = std::max(largest, file.size());
        total += file.size();
    }
    return QStringLiteral("%1 JPEG scans of %2 to %3 MB (%4 MB in all)")
        .arg(QDir(folder).entryList(QDir::Files).size())
        .arg(double(smallest) / 1e6, 0, 'f', 2)
        .arg(double(largest) / 1e6, 0, 'f', 2)
        .arg(double(total) / 1e6, 0, 'f', 0);
}

void dropPagesOf(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fdatasync(descriptor);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(descriptor);
}

// The device a folder's volume is mounted from, as /proc/mounts names it.
QString mountedDevice(const QString& mountPoint)
{
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 1 && QString::fromLocal8Bit(fields[1]) == mountPoint)
            return QString::fromLocal8Bit(fields[0]);
    }
    return {};
}

// Every scan read whole, so that its pages are in the page cache, as right
// after the folder was copied.
void cacheScans(const QString& folder)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile scan(file.filePath());
        if (scan.open(QIODevice::ReadOnly))
            scan.readAll();
    }
}

// The scans' pages leave the page cache, so that their next read goes to
// the disk; on an exFAT volume the loop device's and its image's too, each
// written out first. Other files of the machine keep theirs.
void dropCachedScans(const QString& folder, const QString& mountPoint, const QString& image)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        dropPagesOf(file.filePath());
    if (!mountPoint.isEmpty()) {
        dropPagesOf(mountedDevice(mountPoint));
        dropPagesOf(image);
    }
}

struct Figures {
    std::vector<double> rowsStored;    // ms from the add
    std::vector<double> checked;       // ms from the add or the start
    std::vector<double> processor;     // s of processor to the check
    std::vector<double> fingerprinted; // ms from the add to the last fingerprint recorded
    std::vector<double> processorToFingerprints;
    // Processor time until the check is reported and every fingerprint
    // recorded, whichever comes last: the whole work of the first listing.
    std::vector<double> processorSettled;
};

double middle(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString median(std::vector<double> values, int decimals)
{
    if (values.empty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 (%2 to %3)")
        .arg(middle(values), 0, 'f', decimals)
        .arg(values.front(), 0, 'f', decimals)
        .arg(values.back(), 0, 'f', decimals);
}

// What the roll manager tells of the roll as it goes: when the watch
// reports the folder checked (on the watch's thread), and, on each change
// of the photos, how many rows and fingerprints the roll holds.
class RollProgress
{
public:
    RollProgress(RollManager& manager, const QElapsedTimer& clock)
        : m_manager(manager)
        , m_clock(clock)
    {
        QObject::connect(&manager, &RollManager::rollFolderChecked, &manager,
            [this](qint64, bool away) {
                if (!away)
                    m_checked.testAndSetOrdered(-1, m_clock.nsecsElapsed());
            },
            Qt::DirectConnection);
        QObject::connect(&manager.dbQueue(), &DatabaseQueue::databaseChanged, QCoreApplication::instance(),
            [this](const QSet<QString>& tables) {
                if (tables.contains(QStringLiteral("filmPhoto")))
                    count();
            });
    }

    void count()
    {
        const auto [rows, fingerprints] = m_manager.dbQueue().read([](Database& db) {
            return std::pair(db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto")).toLongLong(),
                db.scalar(QStringLiteral("SELECT count(fileFingerprint) FROM filmPhoto")).toLongLong());
        });
        if (rows == scanCount && rowsStored < 0)
            rowsStored = m_clock.nsecsElapsed();
        if (fingerprints == scanCount && fingerprinted < 0) {
            fingerprinted = m_clock.nsecsElapsed();
            processorToFingerprints = ProcessorTime::ownNow();
        }
    }

    // Runs the event loop until `done`, as a step of its own.
    static void waitUntil(const char* step, const std::function<bool()>& done)
    {
        StepBound::begin(step, minutes(10));
        while (!done())
            runEventLoopFor(5);
    }

    bool checked() const { return m_checked.loadAcquire() >= 0; }
    double checkedMs() const { return double(m_checked.loadAcquire()) / 1e6; }
    // When the last row and the last fingerprint were first counted, -1
    // before; the process's processor time at the latter.
    qint64 rowsStored = -1;
    qint64 fingerprinted = -1;
    double processorToFingerprints = 0;

private:
    RollManager& m_manager;
    const QElapsedTimer& m_clock;
    QAtomicInteger<qint64> m_checked = -1;
};

// A folder roll made of `folder` in a new catalogue, which is left with its
// 1,000 photos and their fingerprints recorded.
void addRoll(const QString& catalogue, const QString& folder, Figures& figures)
{
    RollManager manager(catalogue);
    QElapsedTimer clock;
    RollProgress progress(manager, clock);
    const double processorBefore = ProcessorTime::ownNow();
    clock.start();
    manager.addRoll(folder, FileSource::filmScanner);
    RollProgress::waitUntil("the roll's 1,000 photo rows stored", [&] { return progress.rowsStored >= 0; });
    RollProgress::waitUntil("the roll's first check reported", [&] { return progress.checked(); });
    const double processorChecked = ProcessorTime::ownNow();
    RollProgress::waitUntil("every scan's fingerprint recorded", [&] { return progress.fingerprinted >= 0; });
    figures.rowsStored.push_back(double(progress.rowsStored) / 1e6);
    figures.checked.push_back(progress.checkedMs());
    figures.processor.push_back(processorChecked - processorBefore);
    figures.fingerprinted.push_back(double(progress.fingerprinted) / 1e6);
    figures.processorToFingerprints.push_back(progress.processorToFingerprints - processorBefore);
    figures.processorSettled.push_back(std::max(figures.processor.back(), figures.processorToFingerprints.back()));
}

// Whether the roll still holds its 1,000 photos once checked.
bool startOn(const QString& catalogue, Figures& figures)
{
    QElapsedTimer clock;
    const double processorBefore = ProcessorTime::ownNow();
    clock.start();
    RollManager manager(catalogue);
    // Connected once the manager is made, as the window does: the watch's
    // catch-up lists 1,000 scans on the pool meanwhile, which takes far
    // longer; a report missed would stop the step at its bound.
    RollProgress progress(manager, clock);
    RollProgress::waitUntil("the roll's check at start-up reported", [&] { return progress.checked(); });
    figures.checked.push_back(progress.checkedMs());
    figures.processor.push_back(ProcessorTime::ownNow() - processorBefore);
    progress.count();
    return progress.rowsStored >= 0;
}

struct Volume {
    QString name;
    QString root;
    QString mountPoint; // where an image is mounted
    QString image;
};

// Processor times in seconds: 1.10 times the largest median of commit
// 70e7ac0's in the runs side by side with it on the machine the readme's
// figures come from (bench/README.md). Judged on the median of the rounds:
// one round on a shared machine spreads by more than a tenth.
struct Bounds {
    double added; // to the roll settled, its fingerprints recorded
    double started;
};

void measure(QTextStream& out, const Volume& volume, int rounds, const Bounds& bounds)
{
    StepBound::begin("the roll folder's 1,000 scans made on " + volume.name.toStdString(), minutes(15));
    const QString folder = makeRollFolder(volume.root);
    out << volume.name << ": " << sizesOf(folder) << "\n";
    out.flush();
    Figures warmAdd;
    Figures coldAdd;
    Figures coldStart;
    QTemporaryDir catalogues;
    for (int round = 0; round < rounds; ++round) {
        for (const bool cold : {false, true}) {
            const QString catalogue = catalogues.filePath(QStringLiteral("Rollkeep-%1-%2.db").arg(round).arg(cold));
            if (cold)
                dropCachedScans(folder, volume.mountPoint, volume.image);
            else
                cacheScans(folder);
            addRoll(catalogue, folder, cold ? coldAdd : warmAdd);
            if (cold) {
                dropCachedScans(folder, volume.mountPoint, volume.image);
                if (!startOn(catalogue, coldStart))
                    out << "  round " << round + 1 << ": the roll does not hold its 1,000 photos after the start\n";
            }
        }
        out << "  round " << round + 1 << " done, load average " << loadAverage() << "\n";
        out.flush();
    }
    for (const auto& [label, figures] : {std::pair("added, pages cached", &warmAdd), std::pair("added, pages dropped", &coldAdd)}) {
        out << "  " << label << ": rows stored " << median(figures->rowsStored, 0) << " ms, first check reported "
            << median(figures->checked, 0) << " ms, processor to the check " << median(figures->processor, 3)
            << " s; every fingerprint recorded " << median(figures->fingerprinted, 0)
            << " ms after the add, processor until both " << median(figures->processorSettled, 3)
            << " s (goal at most " << bounds.added
            << " s: " << Goal::atMost({middle(figures->processorSettled)}, bounds.added) << ")\n";
    }
    out << "  started on the roll, pages dropped: check reported " << median(coldStart.checked, 0)
        << " ms, processor " << median(coldStart.processor, 3) << " s (goal at most " << bounds.started
        << " s: " << Goal::atMost({middle(coldStart.processor)}, bounds.started) << ")\n";
    out << "  load average " << loadAverage() << "\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    FreedMemory::keepForReuse();
    QCoreApplication application(argc, argv);
    // One log line per scan would measure the terminal, not the listing.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    QTextStream out(stdout);
    const int rounds = qEnvironmentVariableIsSet("ROLLKEEP_BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("ROLLKEEP_BENCH_ROUNDS"))
        : 3;
    out << "rounds: " << rounds << ", load average " << loadAverage() << "\n";

    const Bounds ext4Bounds{0.060, 0.025};
    const Bounds exfatBounds{0.180, 0.029};
    {
        QTemporaryDir work;
        measure(out, {QStringLiteral("work disk"), work.path(), {}, {}}, rounds, ext4Bounds);
    }
    QTemporaryDir exfat;
    StepBound::begin("an exFAT volume made and mounted", minutes(5));
    const QString image = exfat.filePath(QStringLiteral("volume.img"));
    ExfatVolume volume(exfat.filePath(QStringLiteral("Volume")), image, qint64(3) * 1024 * 1024 * 1024);
    if (!volume.isMounted()) {
        out << "exFAT: not measured, " << volume.reason() << "\n";
        return 0;
    }
    measure(out, {QStringLiteral("exFAT"), volume.path(), volume.path(), image}, rounds, exfatBounds);
    StepBound::begin("the exFAT volume unmounted", minutes(5));
    return 0;
}
