// What a roll's write pays to look at each scan just before exiftool takes
// it (ScanReadiness::check: is it still the file the write began with, did
// the user protect it, is it being written), in a watched folder of 500
// JPEG scans: for scans no program writes, which cost a stat, a faccessat
// and an open with one ioctl, and for scans the folder events mark as being
// written, which also cost a look through /proc. Then that look alone, for
// one file and for 20,000 at once (as after the kernel's queue overflowed),
// with the number of processes and descriptors it went through.
//
//   bash bench/run.sh scan-checks
//
// Goals: a scan no program writes is looked at in under 100 microseconds,
// well under 1% of exiftool's own time for a scan; a look through /proc
// takes under 50 ms, so that the event thread that makes it stays responsive.

#include "FileSystemStream.h"
#include "FilesOpenForWriting.h"
#include "FreedMemory.h"
#include "ScanReadiness.h"
#include "StepBound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int scanCount = 500;
constexpr int markedCount = 10;
constexpr int rounds = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// This thread's processor time, in microseconds: on a busy machine the wall
// time also holds the waits for a processor.
double processorMicroseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

void backdate(const QString& path)
{
    const timespec ago{::time(nullptr) - 60, 0};
    const timespec times[2] = {ago, ago};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

FileKey keyOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

// The processes and descriptors a look through /proc can go through.
std::pair<int, int> visibleDescriptors()
{
    int processes = 0;
    int descriptors = 0;
    DIR* proc = ::opendir("/proc");
    while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const QString fd = u"/proc/%1/fd"_s.arg(QString::fromLatin1(entry->d_name));
        const QStringList open = QDir(fd).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        if (open.isEmpty() && !QDir(fd).isReadable())
            continue;
        ++processes;
        descriptors += int(open.size());
    }
    if (proc)
        ::closedir(proc);
    return {processes, descriptors};
}

void verdict(const char* what, double value, double goal, const char* unit)
{
    std::printf("%-58s %10.1f %s (goal under %.0f %s): %s\n", what, value, unit, goal, unit,
        value < goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QCoreApplication application(argc, argv);
    StepBound::begin("the scan-checks benchmark, every figure", std::chrono::minutes(20));
    // Each marked scan is left alone, and says so, in every round.
    QLoggingCategory::setFilterRules(u"org.rollkeep.Rollkeep.FilmRollWriter.warning=false"_s);
    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("load average %.2f %.2f %.2f, %d processors\n", load[0], load[1], load[2], QThread::idealThreadCount());

    QTemporaryDir folder;
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QStringList scans;
    for (int index = 0; index < scanCount; ++index) {
        const QString path = folder.filePath(u"scan %1.jpg"_s.arg(index, 4, 10, QChar(u'0')));
        image.save(path, "JPEG");
        backdate(path);
        scans.append(path);
    }
    auto watch = FileSystemStream::create({folder.path()}, 0.0, StreamCreateFlags::standard);
    watch->start();

    // Scans a program holds open, each with a write heard of.
    std::vector<int> held;
    for (int index = 0; index < markedCount; ++index) {
        const int descriptor = ::open(QFile::encodeName(scans[index]).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        [[maybe_unused]] auto written = ::write(descriptor, "\0", 1);
        held.push_back(descriptor);
        // Not changed a moment ago: only the look through /proc tells.
        const timespec ago{::time(nullptr) - 60, 0};
        const timespec times[2] = {ago, ago};
        ::futimens(descriptor, times);
    }
    QElapsedTimer marking;
    marking.start();
    while (!FileSystemStream::isBeingWritten(scans[markedCount - 1]) && marking.elapsed() < 10000)
        QThread::msleep(5);

    std::vector<double> unmarked;
    std::vector<double> unmarkedProcessor;
    std::vector<double> marked;
    const std::atomic<bool> interrupted = false;
    for (int round = 0; round < rounds; ++round) {
        ScanReadiness readiness;
        readiness.begin(scans.mid(markedCount), interrupted);
        QElapsedTimer timer;
        timer.start();
        const double processorStart = processorMicroseconds();
        for (const QString& path : scans.mid(markedCount))
            readiness.check(path);
        unmarked.push_back(double(timer.nsecsElapsed()) / 1000.0 / (scanCount - markedCount));
        unmarkedProcessor.push_back((processorMicroseconds() - processorStart) / (scanCount - markedCount));
        timer.restart();
        for (const QString& path : scans.first(markedCount))
            readiness.check(path);
        marked.push_back(double(timer.nsecsElapsed()) / 1000.0 / markedCount);
    }

    QSet<FileKey> many;
    for (std::uint64_t inode = 1; many.size() < 20000; ++inode)
        many.insert(FileKey{keyOf(scans[0]).device, inode});
    std::vector<double> one;
    std::vector<double> all;
    std::vector<double> allProcessor;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        FilesOpenForWriting::among({keyOf(scans[0])});
        one.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const double processorStart = processorMicroseconds();
        FilesOpenForWriting::among(many);
        all.push_back(double(timer.nsecsElapsed()) / 1e6);
        allProcessor.push_back((processorMicroseconds() - processorStart) / 1e3);
    }
    const auto [processes, descriptors] = visibleDescriptors();

    std::printf("medians of %d rounds; /proc shows %d processes with %d descriptors to this user\n", rounds,
        processes, descriptors);
    verdict("check() of a scan no program writes, per scan", median(unmarked), 100, "us");
    std::printf("%-58s %10.1f us\n", "  of which processor time", median(unmarkedProcessor));
    std::printf("%-58s %10.1f us\n", "check() of a scan held open and marked, per scan", median(marked));
    verdict("a look through /proc for one file", median(one), 50, "ms");
    verdict("a look through /proc for 20,000 files", median(all), 50, "ms");
    std::printf("%-58s %10.1f ms\n", "  of which processor time", median(allProcessor));
    for (int descriptor : held)
        ::close(descriptor);
    return 0;
}
