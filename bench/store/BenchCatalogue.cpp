/*
 * Builds the sample data for the benchmarks and times the work done on it. The filling writes
 * cameras, lenses and film stocks before the rolls, since a roll names its equipment by row id and
 * a photo names its roll. The timing functions share one path: the optional preparation runs
 * first, the clock then covers the body alone, and the collected times are reduced to their
 * median. Both public timers need at least one repeat, because an empty list has no median to
 * return.
 */
#include "BenchCatalogue.h"

#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <vector>

namespace BenchCatalogue {

void fill(DatabaseQueue& queue, const Size& size)
{
    queue.write([&](Database& db) {
        for (int i = 1; i <= size.cameras; ++i) {
            RKCamera camera = RKCamera::new_();
            camera.make = QStringLiteral("Make%1").arg(i % 5);
            camera.model = QStringLiteral("Model %1").arg(i);
            camera.insert(db);
        }
        for (int i = 1; i <= size.lenses; ++i) {
            RKLens lens = RKLens::new_();
            lens.make = QStringLiteral("Lens%1").arg(i % 7);
            lens.model = QStringLiteral("%1mm").arg(20 + i);
            lens.insert(db);
        }
        for (int i = 1; i <= size.filmStocks; ++i) {
            RKFilmStock stock = RKFilmStock::new_();
            stock.manufacturer = QStringLiteral("Maker%1").arg(i % 4);
            stock.name = QStringLiteral("Stock %1").arg(i);
            // Speeds cycle through eight steps from 50 to 400: stock 7 gets 50 * 8 = 400 and stock
            // 8 starts again at 50.
            stock.speed = 50 * (1 + i % 8);
            stock.filmProcessID = 1 + i % 4;
            stock.insert(db);
        }
        const QDateTime start(QDate(2020, 1, 1), QTime(9, 0), Qt::UTC);
        for (int r = 1; r <= size.rolls; ++r) {
            FilmRoll roll = FilmRoll::forDirectory(QStringLiteral("/Scans/Roll %1/").arg(r), FileSource::filmScanner);
            roll.id = r;
            // The ids wrap within 1 to the count: with 20 cameras, roll 19 gets camera 20 and roll
            // 20 gets camera 1. This relies on the rows inserted above having ids from 1 upwards,
            // and on counts above zero, as they are divisors here.
            roll.cameraID = 1 + r % size.cameras;
            roll.lensID = 1 + r % size.lenses;
            roll.filmStockID = 1 + r % size.filmStocks;
            roll.captureDate = start.addDays(r);
            roll.dateAdvance = 90;
            roll.aperture = 8;
            roll.shutterSpeed = 1.0 / 125;
            roll.insert(db);
            for (int p = 1; p <= size.photosPerRoll; ++p) {
                FilmPhoto photo = FilmPhoto::fromFilePath(QStringLiteral("/Scans/Roll %1/IMG_%2.tif").arg(r).arg(p), r);
                // The same 90 seconds as the roll's dateAdvance, so photo 36 falls 54 minutes
                // after 09:00.
                photo.captureDate = start.addDays(r).addSecs(90 * p);
                if (p % 9 == 0)
                    photo.aperture = 5.6;
                photo.insert(db);
            }
        }
    });
}

void writeImages(const QString& folder, int count)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    for (int i = 1; i <= count; ++i)
        image.save(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')), "JPEG");
}

namespace {

double timed(const std::function<void()>& body, const std::function<void()>& setUp)
{
    if (setUp)
        setUp();
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> times)
{
    // Sorts the function's own copy. An even count gives the upper of the two middle values: four
    // times give index 2, the third smallest.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

double medianMilliseconds(int repeats, const std::function<void()>& body, const std::function<void()>& setUp)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(timed(body, setUp));
    return median(times);
}

Pair compare(int repeats, const std::function<void()>& first, const std::function<void()>& second,
             const std::function<void()>& setUp)
{
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    for (int i = 0; i < repeats; ++i) {
        firstTimes.push_back(timed(first, setUp));
        secondTimes.push_back(timed(second, setUp));
    }
    return {median(firstTimes), median(secondTimes), *std::max_element(firstTimes.begin(), firstTimes.end())};
}

} // namespace BenchCatalogue
