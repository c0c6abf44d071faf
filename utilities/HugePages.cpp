#include "HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Enough threads to take most of the cost of mapping off the one that
// fills the block, few enough to start in well under a millisecond.
constexpr unsigned mappingThreads = 4;

void mapPages(volatile char* begin, volatile char* end, std::uintptr_t pageSize)
{
    for (volatile char* page = begin; page < end; page += pageSize)
        *page = 0;
}

} // namespace

void HugePages::prepare(void* data, std::size_t bytes)
{
    if (!data || bytes < threshold)
        return;
    // madvise takes whole pages: the pages lying wholly inside the block.
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(data) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(pageSize - 1);
    if (end <= begin)
        return;
    // A kernel without transparent huge pages refuses; the block then keeps
    // ordinary pages, which are still mapped ahead below.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);

    const std::uintptr_t pages = (end - begin) / pageSize;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, mappingThreads);
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    auto* const first = reinterpret_cast<volatile char*>(begin);
    const auto share = [&](unsigned part) {
        return first + pages * part / threads * pageSize;
    };
    for (unsigned part = 1; part < threads; ++part) {
        try {
            helpers.emplace_back(mapPages, share(part), share(part + 1), pageSize);
        } catch (const std::system_error&) {
            // No thread to be had: this one maps that share too.
            mapPages(share(part), share(part + 1), pageSize);
        }
    }
    mapPages(share(0), share(1), pageSize);
    for (std::thread& helper : helpers)
        helper.join();
}
