// How fast an observed photo list follows a committed edit, and how a burst
// of edits is folded into few re-fetches, on a catalogue of 1,000 rolls of
// 36 photos plus two rolls of 1,000 photos (38,000 photos).
// Build and run: bash bench/run.sh store-observed
#include "BenchCatalogue.h"

#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "EventLoopWait.h"
#include "FilmPhoto.h"
#include "FreedMemory.h"
#include "Goal.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "StepBound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>


namespace {

constexpr int waitLimitMs = 10000;
constexpr int repeats = 41;

// Runs the event loop until the binding delivers; false after the limit.
bool waitForDelivery(QueryBindingBase& binding)
{
    QEventLoop loop;
    bool delivered = false;
    const auto connection = QObject::connect(&binding, &QueryBindingBase::resultDelivered, &loop, [&] {
        delivered = true;
        loop.quit();
    });
    QTimer::singleShot(waitLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return delivered;
}

// Lets every fetch in flight land.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void setAperture(DatabaseQueue& queue, qint64 photoID, double aperture)
{
    queue.write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE filmPhoto SET aperture = ? WHERE id = ?"), { aperture, photoID });
    });
}

double percentile(const std::vector<double>& sorted, double fraction)
{
    return sorted[size_t(fraction * double(sorted.size() - 1) + 0.5)];
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// The time from the change notice of an edit (sent right after the commit)
// to the delivery of the re-fetched photo list: median, the 10th and 90th
// percentiles and the extremes.
// With a `goalMs`, every repetition must be delivered within it.
void editToDelivery(DatabaseQueue& queue, std::optional<qint64> rollID, const char* label,
    const std::function<void(DatabaseQueue&, const QList<PhotoMetadata>&, int)>& edit,
    std::optional<double> goalMs = std::nullopt)
{
    // Connected before the binding, so the clock starts before the binding
    // hears of the commit.
    QElapsedTimer sinceCommit;
    QObject scope; // ends the connection on every return
    QObject::connect(&queue, &DatabaseQueue::databaseChanged, &scope, [&] { sinceCommit.start(); });
    QueryBinding<PhotoMetadata::Query> photos(queue, { rollID });
    if (!waitForDelivery(photos)) {
        std::printf("%s: no first result\n", label);
        return;
    }
    std::vector<double> samples;
    for (int i = 0; i < repeats; ++i) {
        edit(queue, photos.value(), i);
        if (!waitForDelivery(photos)) {
            std::printf("%s: a result did not arrive\n", label);
            return;
        }
        samples.push_back(double(sinceCommit.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%-52s %6lld photos  median %7.2f ms  (p10 %.2f, p90 %.2f; min %.2f, max %.2f)", label,
        static_cast<long long>(photos.value().size()), percentile(samples, 0.5), percentile(samples, 0.1),
        percentile(samples, 0.9), samples.front(), samples.back());
    if (goalMs)
        std::printf("  goal %g ms: %s", *goalMs, Goal::atMost(samples, *goalMs));
    std::printf("\n");
}

void editFirstPhoto(DatabaseQueue& queue, const QList<PhotoMetadata>& photos, int i)
{
    setAperture(queue, *photos.first().id, 2.0 + i);
}

// 100 one-photo edits in a burst, from the GUI thread and from the queue's
// worker; counts the fetches they cause and checks the last edit shows.
void burst(DatabaseQueue& queue, qint64 rollID)
{
    QueryBinding<PhotoMetadata::Query> photos(queue, { rollID });
    waitForDelivery(photos);
    const qint64 photoID = *photos.value().first().id;

    int before = photos.fetchCount();
    for (int i = 0; i < 100; ++i)
        setAperture(queue, photoID, 100.0 + i);
    settle();
    const bool lastShown = photos.value().first().aperture == 199.0;
    std::printf("100 edits on the GUI thread: %d fetches, last edit shown: %s\n",
        photos.fetchCount() - before, lastShown ? "yes" : "no");

    before = photos.fetchCount();
    QFuture<void> last;
    for (int i = 0; i < 100; ++i) {
        last = queue.writeAsync([photoID, i](Database& db) {
            db.execute(
                QStringLiteral("UPDATE filmPhoto SET aperture = ? WHERE id = ?"), { 300.0 + i, photoID });
        });
    }
    if (!waitFor([&] { return last.isFinished(); }, 60000))
        std::printf("the 100 awaited edits were not all committed within 60 s\n");
    settle();
    std::printf("100 awaited edits:           %d fetches, last edit shown: %s\n",
        photos.fetchCount() - before, photos.value().first().aperture == 399.0 ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    QCoreApplication application(argc, argv);
    StepBound::begin("the store-observed benchmark, every figure", std::chrono::minutes(20));
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("Rollkeep.db")));
    DatabaseManager::prepare(queue);
    BenchCatalogue::fill(queue);
    // A roll of 1,000 photos; with its models set, or without, when every
    // photo's models are looked up by its file name.
    const auto addLongRoll = [&](const QString& name, bool withModels) {
        return queue.write([&](Database& db) {
            FilmRoll roll
                = FilmRoll::forDirectory(QStringLiteral("/Scans/%1/").arg(name), FileSource::filmScanner);
            if (withModels) {
                roll.cameraID = 1;
                roll.lensID = 1;
                roll.filmStockID = 1;
            }
            roll.insert(db);
            const qint64 id = db.lastInsertRowId();
            for (int p = 1; p <= 1000; ++p)
                FilmPhoto::fromFilePath(
                    QStringLiteral("/Scans/%1/IMG_%2.tif").arg(name).arg(p, 4, 10, QLatin1Char('0')), id)
                    .insert(db);
            return id;
        });
    };
    const qint64 longRoll = addLongRoll(QStringLiteral("Long Roll"), true);
    const qint64 unmatchedRoll = addLongRoll(QStringLiteral("Unmatched Roll"), false);

    std::printf("load average: %s on %d cores\n", qPrintable(loadAverage()), QThread::idealThreadCount());
    editToDelivery(queue, 500, "photo edit -> delivery, 36-photo roll", editFirstPhoto, 5);
    editToDelivery(queue, longRoll, "the same, 1,000-photo roll with models", editFirstPhoto);
    editToDelivery(queue, unmatchedRoll, "the same, without models", editFirstPhoto, 10);
    editToDelivery(queue, std::nullopt, "the same, every photo of the catalogue", editFirstPhoto, 100);
    // Memory grows by one record a photo; the texts of a roll and its
    // models are shared by the records of its photos.
    std::printf("  each photo of a list: a record of %zu bytes\n", sizeof(PhotoMetadata));
    const auto renameFirstPhoto = [](DatabaseQueue& target, const QList<PhotoMetadata>& photos, int i) {
        target.write([&](Database& db) {
            const QString name = QStringLiteral("ZZ_%1").arg(i);
            db.execute(QStringLiteral("UPDATE filmPhoto SET url = ?, filename = ? WHERE id = ?"),
                { QStringLiteral("/Scans/Unmatched Roll/%1.tif").arg(name), name, *photos.first().id });
        });
    };
    editToDelivery(queue, std::nullopt, "a renamed photo moves, every photo", renameFirstPhoto);
    const auto editRoll = [unmatchedRoll](DatabaseQueue& target, const QList<PhotoMetadata>&, int i) {
        target.write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE filmRoll SET aperture = ? WHERE id = ?"), { 2.0 + i, unmatchedRoll });
        });
    };
    editToDelivery(queue, unmatchedRoll, "roll edit -> delivery, 1,000 photos without models", editRoll, 10);
    editToDelivery(queue, std::nullopt, "the same, every photo of the catalogue", editRoll, 100);
    const auto renameCamera = [](DatabaseQueue& target, const QList<PhotoMetadata>&, int i) {
        target.write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE camera SET customName = ? WHERE id = 20"), { QStringLiteral("C%1").arg(i) });
        });
    };
    editToDelivery(queue, std::nullopt, "camera edit -> delivery, every photo", renameCamera, 100);
    burst(queue, 500);
    return 0;
}
