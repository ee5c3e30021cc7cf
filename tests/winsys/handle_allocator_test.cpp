// Handle blocks: unique handles per user and owners that can be looked up, but not faked by
// a reused pid.

#include "platform/winsys/handle_allocator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "platform/winsys/runtime_folder.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using korvel::winsys::detail::HandleAllocator;
using korvel::winsys::detail::processStartTime;
using winsys_test::TempFolder;

namespace {

// Checks that handles come in numbered blocks, with one 16-byte record per block in a file shared
// by the allocators of a folder. Shifting a handle right by the block bits gives the block, and
// the record's pid and start time together name the owner. The tests let allocators fill that file
// or write records into it by hand, then ask who owns a handle. A temporary folder per test keeps
// the records apart.
struct RawRecord {
    std::int32_t pid;
    std::uint32_t reserved;
    std::uint64_t startTime;
};

// Record n starts at byte n * 16, so block 40 is written at byte 640; the cast widens the block
// number before the multiplication.
void writeRecord(const std::string& folder, std::uint32_t block, RawRecord r) {
    int fd = open((folder + "/handle-blocks").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &r, sizeof r, off_t(block) * 16), 16);
    close(fd);
}

TEST(HandleAllocator, TwoAllocatorsNeverShareAHandle) {
    TempFolder folder;
    HandleAllocator one(folder.path()), two(folder.path());
    std::set<HWND> seen;
    for (int i = 0; i < 5000; ++i) {
        for (HandleAllocator* a : {&one, &two}) {
            HWND h = a->allocate();
            ASSERT_GT(h, 0);
            ASSERT_TRUE(seen.insert(h).second);
        }
    }
    HWND fromTwo = two.allocate();
    EXPECT_TRUE(two.ownsHandle(fromTwo));
    // Both allocators live in this process, so ownsHandle answers for one allocator while ownerOf
    // answers for the whole process.
    EXPECT_FALSE(one.ownsHandle(fromTwo));
    EXPECT_EQ(one.ownerOf(fromTwo), getpid());  // found through the record file
}

TEST(HandleAllocator, OwnersComeFromLiveRecordsOnly) {
    TempFolder folder;
    HandleAllocator mine(folder.path());
    HWND first = mine.allocate();
    const std::uint32_t block = 40;
    const HWND h = HWND(block << HandleAllocator::kBlockBits) + 17;
    struct Case {
        const char* what;
        RawRecord record;
        pid_t owner;
    };
    const Case cases[] = {
        {"live process", {1, 0, processStartTime(1)}, 1},
        {"pid reused by another process", {1, 0, processStartTime(1) + 1}, 0},
        {"our pid, other start", {getpid(), 0, processStartTime(getpid()) - 1}, 0},
        {"released", {0, 0, 0}, 0},
        {"nonsense pid", {-7, 0, 0}, 0},
    };
    // Each case overwrites the same record, so ownerOf has to follow the file and may not repeat
    // the answer of an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRecord(folder.path(), block, c.record);
        EXPECT_EQ(mine.ownerOf(h), c.owner);
    }
    for (HWND outside : {HWND(0), HWND(-1), HWND(4095), HWND(0x7FFFF000)})
        EXPECT_EQ(mine.ownerOf(outside), 0) << outside;
    EXPECT_EQ(mine.ownerOf(first), getpid());
}

TEST(HandleAllocator, EndingGivesTheBlocksUp) {
    TempFolder folder;
    HandleAllocator watcher(folder.path());
    HWND h;
    {
        HandleAllocator leaving(folder.path());
        h = leaving.allocate();
        EXPECT_EQ(watcher.ownerOf(h), getpid());
    }
    // The process still runs with the same pid and start time, so the 0 has to come from a change
    // to the record when the allocator ended.
    EXPECT_EQ(watcher.ownerOf(h), 0);
}

TEST(HandleAllocator, WhenEveryBlockWasGivenADeadOnesBlockIsReused) {
    TempFolder folder;
    {
        int fd = open((folder.path() + "/handle-blocks").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_EQ(ftruncate(fd, off_t(HandleAllocator::kLastBlock + 1) * 16), 0);  // all records empty
        close(fd);
        writeRecord(folder.path(), 1, {1, 0, processStartTime(1)});  // block 1 is live
    }
    HandleAllocator a(folder.path());
    HWND h = a.allocate();
    // Pid 1 holds block 1, so block 2 is the first one to reuse; record 0 is just as empty, but
    // its block is not handed out.
    EXPECT_EQ(std::uint32_t(h) >> HandleAllocator::kBlockBits, 2u);
}

}  // namespace
