#include "HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void HugePages::advise(void* data, std::size_t bytes)
{
    if (!data || bytes < threshold)
        return;
    // madvise takes whole pages: the pages lying wholly inside the block.
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(data) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(pageSize - 1);
    // A kernel without transparent huge pages refuses; the block then keeps
    // ordinary pages, which is all that is lost.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
