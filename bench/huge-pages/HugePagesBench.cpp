// The first fill of a large block, as the list of every photo of a
// 36,000-photo catalogue makes one (34 MB): handed out fresh by the kernel,
// prepared by HugePages::prepare, then written whole. Against the same
// block with the huge-page advice alone (written out here) and with no
// preparation at all. Wall time and the process's processor time (every
// thread) of the preparation and the fill together; the three ways
// alternate, so that a busy machine weighs on each alike. Goal: prepare's
// median at most that of the advice alone, in both.
//
//   bash bench/run.sh huge-pages

#include "FreedMemory.h"
#include "Goal.h"
#include "HugePages.h"
#include "ProcessStatus.h"
#include "ProcessorTime.h"
#include "StepBound.h"

#include <QElapsedTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr std::size_t blockBytes = std::size_t(34) << 20;
constexpr int repetitions = 31;

void adviseAlone(void* data, std::size_t bytes)
{
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(data) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(pageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

struct Way {
    const char* name;
    std::function<void(void*, std::size_t)> prepare;
    std::vector<double> wall;
    std::vector<double> processor;
};

volatile std::uint64_t sink = 0;

void fillOnce(Way& way)
{
    // Above the heaps' largest block: a fresh mapping from the kernel each time.
    auto* block = static_cast<std::uint64_t*>(std::malloc(blockBytes));
    const std::size_t count = blockBytes / sizeof(std::uint64_t);
    const double before = ProcessorTime::ownNow();
    QElapsedTimer timer;
    timer.start();
    way.prepare(block, blockBytes);
    for (std::size_t i = 0; i < count; ++i)
        block[i] = i;
    way.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    way.processor.push_back((ProcessorTime::ownNow() - before) * 1e3);
    sink = sink + block[count / 2];
    std::free(block);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    // Memory as the application keeps it.
    FreedMemory::keepForReuse();
    StepBound::begin("every fill", std::chrono::minutes(5));
    std::printf("load average %s; a block of %zu MB filled %d times each way\n", qPrintable(loadAverage()),
        blockBytes >> 20, repetitions);
    std::vector<Way> ways = {
        { "HugePages::prepare", HugePages::prepare, {}, {} },
        { "huge-page advice alone", adviseAlone, {}, {} },
        { "no preparation", [](void*, std::size_t) {}, {}, {} },
    };
    for (int round = 0; round < repetitions; ++round) {
        for (std::size_t turn = 0; turn < ways.size(); ++turn)
            fillOnce(ways[(std::size_t(round) + turn) % ways.size()]);
    }
    for (const Way& way : ways) {
        std::printf("%-24s prepared and filled: wall median %6.2f ms (%6.2f to %6.2f), processor median %6.2f ms\n",
            way.name, median(way.wall), *std::min_element(way.wall.begin(), way.wall.end()),
            *std::max_element(way.wall.begin(), way.wall.end()), median(way.processor));
    }
    const bool wallMet = median(ways[0].wall) <= median(ways[1].wall);
    const bool processorMet = median(ways[0].processor) <= median(ways[1].processor);
    std::printf("prepare at most the advice alone (medians): wall %s, processor %s\n", Goal::verdict(wallMet),
        Goal::verdict(processorMet));
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return 0;
}
