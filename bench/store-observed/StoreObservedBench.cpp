// How fast an observed photo list follows a committed edit, and how a burst
// of edits is folded into few re-fetches, on a catalogue of 1,000 rolls of
// 36 photos plus two rolls of 1,000 photos.
// Build and run: bash bench/run.sh store-observed
#include "BenchCatalogue.h"

#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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

// The median time from the change notice of a one-photo edit (sent right
// after the commit) to the delivery of the roll's re-fetched photo list.
void editToDelivery(DatabaseQueue& queue, qint64 rollID, const char* label)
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
    const qint64 photoID = *photos.value().first().id;
    std::vector<double> samples;
    for (int i = 0; i < repeats; ++i) {
        setAperture(queue, photoID, 2.0 + i);
        if (!waitForDelivery(photos)) {
            std::printf("%s: a result did not arrive\n", label);
            return;
        }
        samples.push_back(double(sinceCommit.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%-44s %4lld photos  median %7.2f ms  (min %.2f, max %.2f)\n", label,
        static_cast<long long>(photos.value().size()), samples[samples.size() / 2], samples.front(),
        samples.back());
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
    while (!last.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
    std::printf("100 awaited edits:           %d fetches, last edit shown: %s\n",
        photos.fetchCount() - before, photos.value().first().aperture == 399.0 ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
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

    editToDelivery(queue, 500, "edit -> delivery, 36-photo roll (goal 5 ms)");
    editToDelivery(queue, longRoll, "edit -> delivery, 1,000-photo roll (goal 30 ms)");
    editToDelivery(queue, unmatchedRoll, "the same, models found by file name");
    burst(queue, 500);
    return 0;
}
