#pragma once

#include <QString>

#include <functional>

class DatabaseQueue;

// A catalogue the size of a long-time user's: cameras, lenses and film
// stocks, and rolls of photos, each roll on its own camera, lens and stock.
namespace BenchCatalogue {

struct Size {
    int rolls = 1000;
    int photosPerRoll = 36;
    int cameras = 20;
    int lenses = 40;
    int filmStocks = 30;
};

// Fills a prepared, empty catalogue in one write.
void fill(DatabaseQueue& queue, const Size& size = {});

// Writes `count` small JPEG files named "IMG_0001.jpg"… into `folder`.
void writeImages(const QString& folder, int count);

// Runs `body` `repeats` times and returns the median time of one run, in
// milliseconds; `setUp` runs untimed before each run.
double medianMilliseconds(int repeats, const std::function<void()>& body,
                          const std::function<void()>& setUp = {});

// Times two ways of doing the same work, alternating them so that a busy
// machine weighs on both alike; the medians in milliseconds, and the
// slowest run of the first way.
struct Pair {
    double first = 0;
    double second = 0;
    double firstSlowest = 0;
};
Pair compare(int repeats, const std::function<void()>& first, const std::function<void()>& second,
             const std::function<void()>& setUp = {});

} // namespace BenchCatalogue
