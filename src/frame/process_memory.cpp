/*
 * Fixes glibc's mmap threshold at one megabyte; with other libraries it does nothing.
 */
#include "frame/process_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace vx::frame {

void releaseLargeBlocksToSystem()
{
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace vx::frame
