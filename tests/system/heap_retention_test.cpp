// The allocator settings that keep a long-running player from holding on to what its finished
// engine controls freed.

#include "platform/system/heap_retention.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvel::sys {
namespace {

// By default glibc raises its mmap threshold to the size of every large mapped block freed, and
// the next blocks of that size come from an arena, where their memory stays when they are freed.
// With the limit set, blocks of 1 MiB and more are mapped every time, whatever was freed before.
TEST(HeapRetention, LargeBlocksAreMappedEveryTime) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only glibc's own allocator has these settings";
#else
    LimitHeapRetention();
    void* (*volatile allocate)(std::size_t) = std::malloc;  // kept: the compiler may not elide it
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{4} << 20, std::size_t{24} << 20}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << size << " bytes, round " << round);
            const std::size_t mappedBefore = mallinfo2().hblks;
            void* block = allocate(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1);
            std::free(block);
        }
    }
#endif
}

}  // namespace
}  // namespace korvel::sys
