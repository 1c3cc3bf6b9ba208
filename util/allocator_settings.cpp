/*
 * Sets two glibc malloc thresholds through mallopt, for the whole process.
 */
#include "util/allocator_settings.h"

#include <malloc.h>

namespace zelto {

void ApplyAllocatorSettings() {
    // 1 << 20 bytes is 1 MiB; 4 << 20 below is 4 MiB.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

}  // namespace zelto
