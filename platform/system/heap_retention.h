#pragma once
// How much freed memory the C library keeps for later. The player makes a fresh engine control
// for every entry, and each one brings threads that allocate frame-sized blocks and then end.

namespace korvel::sys {

// Call once at program start, before the first engine control. glibc raises its mmap and trim
// thresholds whenever a large mapped block is freed; from then on blocks of that size come from
// the thread arenas and stay resident there when freed (malloc_trim does not reach the tops of
// those arenas), so the process grew with every entry played. Fixed thresholds end that: blocks
// from 1 MiB up are mapped and unmapped on their own, and an arena hands back a free top above
// 128 KiB at once. Does nothing where the C library is not glibc.
void LimitHeapRetention();

}  // namespace korvel::sys
