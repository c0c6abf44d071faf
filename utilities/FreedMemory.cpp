#include "FreedMemory.h"

#include <malloc.h>

void FreedMemory::keepForReuse()
{
    // Larger blocks (every photo of a catalogue) are still mapped from the
    // kernel, and returned to it as they are freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
}
