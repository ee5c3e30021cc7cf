#include "platform/system/heap_retention.h"

#include <cstdlib>  // names the C library: __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvel::sys {

void LimitHeapRetention() {
#if defined(__GLIBC__)
    // 1 MiB still maps the frames of large videos; the trim threshold is glibc's own default,
    // set explicitly so that it no longer moves.
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace korvel::sys
