#include "HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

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
    void* const pages = reinterpret_cast<void*>(begin);
    // A kernel without transparent huge pages refuses; the block then keeps
    // ordinary pages, which are still mapped ahead below.
    madvise(pages, end - begin, MADV_HUGEPAGE);
    // One call maps every page, in the kernel, rather than one fault per
    // page as the block is filled. A kernel older than 5.14 refuses
    // (EINVAL); the fill then maps the pages as it goes.
    madvise(pages, end - begin, MADV_POPULATE_WRITE);
}
