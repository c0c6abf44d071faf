// Figures for the folder watcher: how long 500 roll folders take to start
// watching and how many inotify descriptors that costs; how quickly the
// events of 1,000 copied JPEG files reach a reader, with none lost; and how
// long after the last of 1,000 JPEG files written into a watched roll folder
// the last photo row is committed and seen by a query that re-runs on every
// change notice, as the views' queries do: once into a roll without dates,
// once into a dated roll, whose photos' dates are stepped again as scans
// join it. The written files are passed to the GUI thread, as the
// application passes them to its thumbnails. Last, how long the roll manager
// takes to open a catalogue of 1,000 and of 10,000 folder rolls (each on a
// folder of its own with one scan) and, once every roll holds its scan, to
// close it: opening and closing should grow with the number of rolls, no
// faster.
#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "EventLoopWait.h"
#include "FileSystemStream.h"
#include "FreedMemory.h"
#include "Goal.h"
#include "RollManager.h"
#include "StepBound.h"
#include "StorageCoordinator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

int inotifyDescriptorCount()
{
    int count = 0;
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors) {
        if (QFile::symLinkTarget(descriptor.filePath()).contains(u"inotify"))
            ++count;
    }
    return count;
}

QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("unknown");
}

void startManyRolls(QTextStream& out)
{
    QTemporaryDir temporary;
    const int rolls = 500;
    for (int roll = 0; roll < rolls; ++roll) {
        // Each roll folder with a few scans and one subfolder, like a real one.
        const QString folder = temporary.path() + QStringLiteral("/Roll %1").arg(roll);
        QDir().mkpath(folder + QStringLiteral("/edits"));
        for (int scan = 0; scan < 4; ++scan) {
            QFile file(folder + QStringLiteral("/scan_%1.jpg").arg(scan));
            file.open(QIODevice::WriteOnly);
            file.write("jpeg");
        }
    }
    std::vector<std::unique_ptr<FileSystemStream>> streams;
    std::vector<std::shared_ptr<EventSequence<EventGroup>>> sequences;
    QElapsedTimer timer;
    timer.start();
    int started = 0;
    for (int roll = 0; roll < rolls; ++roll) {
        auto stream = FileSystemStream::create({temporary.path() + QStringLiteral("/Roll %1").arg(roll)}, 0.0,
            StreamCreateFlags::standard);
        sequences.push_back(stream->eventGroups());
        started += stream->start() ? 1 : 0;
        streams.push_back(std::move(stream));
    }
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    const int descriptors = inotifyDescriptorCount();
    out << "500 rolls: " << started << " streams started in " << milliseconds << " ms (goal < 1000 ms: "
        << Goal::below({milliseconds}, 1000) << "); " << descriptors << " inotify descriptor(s) open (goal 1: "
        << Goal::verdict(descriptors == 1) << ")\n";
}

void copyThousandJpegs(QTextStream& out)
{
    QTemporaryDir temporary;
    const QString source = temporary.path() + QStringLiteral("/source.jpg");
    {
        // About the size of a small scan; the content does not matter here.
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(512 * 1024, 'j'));
    }
    const QString roll = temporary.path() + QStringLiteral("/Roll");
    QDir().mkpath(roll);
    auto stream = FileSystemStream::create({roll}, 0.0, StreamCreateFlags::standard);
    auto groups = stream->eventGroups();
    stream->start();

    const int files = 1000;
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < files; ++index)
        QFile::copy(source, roll + QStringLiteral("/IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0')));
    const qint64 lastClosed = timer.nsecsElapsed();

    QSet<QString> created;
    QSet<QString> written;
    qint64 lastSeen = lastClosed;
    while (written.size() < files || created.size() < files) {
        auto group = groups->next(std::chrono::seconds(5));
        if (!group)
            break;
        for (const FSEvent& event : group->events) {
            if (event.event.contains(StreamEventFlag::itemCreated))
                created.insert(event.url);
            if (event.event.contains(StreamEventFlag::itemModified))
                written.insert(event.url);
        }
        lastSeen = timer.nsecsElapsed();
    }
    out << "1,000 JPEG copies: copying took " << double(lastClosed) / 1e6 << " ms; last event read "
        << double(lastSeen - lastClosed) / 1e6 << " ms after the last file was closed; " << created.size()
        << " created and " << written.size() << " written of " << files << " ("
        << (created.size() == files && written.size() == files ? "none lost" : "EVENTS LOST") << ")\n";
}

// The smallest well-formed JPEG header followed by filler: the watcher judges
// a file by its name and first bytes, never decodes it.
QByteArray scanBytes()
{
    QByteArray bytes = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000");
    bytes.append(QByteArray(256 * 1024, '\x55'));
    bytes.append(QByteArray::fromHex("FFD9"));
    return bytes;
}

void fillWatchedRoll(QTextStream& out, bool dated)
{
    QTemporaryDir temporary;
    QCoreApplication& application = *QCoreApplication::instance();
    const QString folder = temporary.path() + QStringLiteral("/Roll 1");
    QDir().mkpath(folder);
    DatabaseQueue queue(temporary.path() + QStringLiteral("/Rollkeep.db"));
    DatabaseManager::prepare(queue);
    const qint64 roll = queue.write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO filmRoll (name, directoryURL, captureDate, dateAdvance) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("Roll 1"), folder, dated ? QVariant(QStringLiteral("2024-12-04 18:31:06.000")) : QVariant(),
                dated ? QVariant(900) : QVariant()});
        return db.lastInsertRowId();
    });

    QElapsedTimer timer;
    qint64 lastSeen = -1;
    qint64 seenRows = 0;
    const int files = 1000;
    // Stands for an observed query: re-fetches on each notice naming the table.
    QObject::connect(&queue, &DatabaseQueue::databaseChanged, &application, [&](const QSet<QString>& tables) {
        if (!tables.contains(QStringLiteral("filmPhoto")))
            return;
        seenRows = queue.read([&](Database& db) {
            return db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto WHERE filmRollId = ?"), {roll}).toLongLong();
        });
        if (seenRows == files && lastSeen < 0)
            lastSeen = timer.nsecsElapsed();
    });

    auto coordinator = StorageCoordinator::create(roll, folder, queue);
    // As the application does: every file written is passed to the GUI
    // thread, where the thumbnails settle what they hear of.
    QSet<QString> contentChanged;
    coordinator->onContentChanged([&](const QString& path, bool) {
        QMetaObject::invokeMethod(&application, [&contentChanged, path] { contentChanged.insert(path); },
            Qt::QueuedConnection);
    });
    coordinator->begin();

    const QByteArray bytes = scanBytes();
    timer.start();
    for (int index = 0; index < files; ++index) {
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    const qint64 lastClosed = timer.nsecsElapsed();

    QDeadlineTimer deadline(60000);
    while (lastSeen < 0 && !deadline.hasExpired())
        runEventLoopFor(5);

    // Not timed: the last closes may be heard of after the last row.
    QDeadlineTimer heardAll(5000);
    while (contentChanged.size() < files && !heardAll.hasExpired())
        runEventLoopFor(5);

    out << "1,000 JPEG files" << (dated ? " (dated roll)" : "") << ": written in " << double(lastClosed) / 1e6 << " ms; ";
    if (lastSeen < 0)
        out << "only " << seenRows << " photo rows seen after 60 s (EVENTS LOST; goal < 500 ms: "
            << Goal::verdict(false) << ")\n";
    else
        out << "last photo row seen " << double(lastSeen - lastClosed) / 1e6
            << " ms after the last file was closed (goal < 500 ms: "
            << Goal::below({double(lastSeen - lastClosed) / 1e6}, 500) << "); " << seenRows << " rows, none lost; "
            << contentChanged.size() << " files heard of as written\n";
}

void openAndCloseFolderRolls(QTextStream& out, int rolls)
{
    QTemporaryDir temporary;
    const QString catalogue = temporary.path() + QStringLiteral("/Rollkeep.db");
    {
        DatabaseQueue queue(catalogue);
        DatabaseManager::prepare(queue);
        const QByteArray bytes = scanBytes();
        queue.write([&](Database& db) {
            for (int roll = 0; roll < rolls; ++roll) {
                const QString folder = temporary.path() + QStringLiteral("/Roll %1").arg(roll);
                QDir().mkpath(folder);
                QFile scan(folder + QStringLiteral("/scan.jpg"));
                scan.open(QIODevice::WriteOnly);
                scan.write(bytes.left(4096));
                db.execute(QStringLiteral("INSERT INTO filmRoll (name, directoryURL) VALUES (?, ?)"),
                    {QStringLiteral("Roll %1").arg(roll), folder});
            }
        });
    }
    QElapsedTimer timer;
    timer.start();
    auto manager = std::make_unique<RollManager>(catalogue);
    const double opened = double(timer.nsecsElapsed()) / 1e6;
    // Every roll's watch reads its folder once begun and adds its scan.
    QDeadlineTimer deadline(600000);
    qint64 photos = 0;
    while (photos < rolls && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        photos = manager->dbQueue().read(
            [](Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto")).toLongLong(); });
    }
    timer.restart();
    manager.reset();
    const double closed = double(timer.nsecsElapsed()) / 1e6;
    out << rolls << " folder rolls: opened in " << opened << " ms, closed in " << closed << " ms"
        << (photos == rolls ? "" : " (NOT EVERY ROLL READ ITS FOLDER)") << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    using std::chrono::minutes;
    StepBound::begin("500 watched rolls started", minutes(3));
    startManyRolls(out);
    out.flush();
    StepBound::begin("1,000 JPEG copies heard of", minutes(3));
    copyThousandJpegs(out);
    out.flush();
    // One log line per file would measure the terminal, not the watcher; the
    // dated roll's stepping logs once per batch.
    QLoggingCategory::setFilterRules(QStringLiteral("RollkeepCore.StorageCoordinator=false\n*.FilmRoll.info=false"));
    StepBound::begin("1,000 JPEG files written into a watched roll until their rows are seen", minutes(3));
    fillWatchedRoll(out, false);
    out.flush();
    StepBound::begin("1,000 JPEG files written into a dated watched roll until their rows are seen", minutes(3));
    fillWatchedRoll(out, true);
    out << "peak memory (VmHWM): " << peakMemory() << "\n";
    out.flush();
    QLoggingCategory::setFilterRules(QStringLiteral("RollkeepCore.StorageCoordinator=false\n*.FilmRoll.info=false\n"
                                                    "*.RollManager.info=false\n*.DatabaseManager.info=false"));
    for (int rolls : {1000, 10000}) {
        StepBound::begin(rolls == 1000 ? "1,000 folder rolls opened, read and closed"
                                       : "10,000 folder rolls opened, read and closed",
            minutes(15));
        openAndCloseFolderRolls(out, rolls);
        out.flush();
    }
    return 0;
}
