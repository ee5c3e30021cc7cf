/*
 * Hands out window handles from blocks of 4096 and finds the process behind a handle. allocate()
 * counts through the newest block and calls claimBlock() when it is used up; ownerOf() maps a
 * handle back to its block's record. With a record file, claims and releases run under an
 * exclusive flock and foreign lookups under a shared one. Without one, fd_ stays -1 and blocks are
 * counted in memory alone.
 */
#include "platform/winsys/handle_allocator.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/winsys/runtime_folder.h"

namespace korvel::winsys::detail {

// This is the on-disk layout, 4 + 4 + 8 bytes, shared by all processes using the file; changing it
// breaks their lookups.
struct HandleAllocator::Record {
    std::int32_t pid = 0;
    std::uint32_t reserved = 0;
    std::uint64_t startTime = 0;
};

namespace {

constexpr off_t kRecordSize = 16;

// Holds an flock for one scope.
class FileLock {
public:
    FileLock(int fd, int how) : fd_(fd) {
        // A signal can interrupt the wait for the lock, so it is tried again.
        while (flock(fd_, how) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { flock(fd_, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

}  // namespace

HandleAllocator::HandleAllocator(const std::string& folder)
    : pid_(getpid()), startTime_(processStartTime(getpid())) {
    static_assert(sizeof(Record) == kRecordSize);
    if (folder.empty()) return;
    std::string path = folder + "/handle-blocks";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw std::runtime_error("winsys: cannot open " + path + ": " + std::strerror(errno));
}

HandleAllocator::~HandleAllocator() {
    if (fd_ < 0) return;
    // Our handles die with us; an empty record also lets the block be reused once all are taken.
    {
        FileLock lock(fd_, LOCK_EX);
        Record none;
        for (auto b : blocks_) {
            Record r;
            // Blank a record only if it still names this very process.
            if (readRecord(b, r) && r.pid == pid_ && r.startTime == startTime_)
                (void)!pwrite(fd_, &none, sizeof none, off_t(b) * kRecordSize);
        }
    }
    close(fd_);
}

HWND HandleAllocator::allocate() {
    if (nextInBlock_ >= (1u << kBlockBits) && !claimBlock()) return 0;
    // Block 1 starts with 1 << 12 = 4096, then gives 4097 and so on up to 8191.
    return HWND((blocks_.back() << kBlockBits) | nextInBlock_++);
}

bool HandleAllocator::ownsHandle(HWND hwnd) const {
    if (hwnd <= 0) return false;
    auto block = std::uint32_t(hwnd) >> kBlockBits;
    return std::find(blocks_.begin(), blocks_.end(), block) != blocks_.end();
}

pid_t HandleAllocator::ownerOf(HWND hwnd) const {
    if (hwnd <= 0) return 0;
    // Answered without the file, which is also the only way a process without one knows its
    // handles.
    if (ownsHandle(hwnd)) return pid_;
    if (fd_ < 0) return 0;
    FileLock lock(fd_, LOCK_SH);
    Record r;
    if (!readRecord(std::uint32_t(hwnd) >> kBlockBits, r) || !isLive(r)) return 0;
    return r.pid;
}

bool HandleAllocator::claimBlock() {
    if (fd_ < 0) {
        // Counts down from 524287: the first claim takes that block, the second 524286.
        const std::uint32_t block = kLastBlock - std::uint32_t(blocks_.size());
        if (block < kFirstBlock) return false;
        blocks_.push_back(block);
        nextInBlock_ = 0;
        return true;
    }
    FileLock lock(fd_, LOCK_EX);
    struct stat st {};
    if (fstat(fd_, &st) != 0) return false;
    auto count = std::uint32_t(st.st_size / kRecordSize);
    // An empty file gives count 0 and so block 1. Its record at offset 16 makes the file 32 bytes
    // long, so the next claim sees count 2 and takes block 2.
    std::uint32_t block = std::max(count, kFirstBlock);
    if (block > kLastBlock) {
        // Every block was handed out once: take one whose owner is gone.
        block = 0;
        for (std::uint32_t b = kFirstBlock; b <= kLastBlock && block == 0; ++b) {
            Record r;
            if (readRecord(b, r) && !isLive(r)) block = b;
        }
        if (block == 0) return false;
    }
    Record mine;
    mine.pid = pid_;
    mine.startTime = startTime_;
    // The record is written before the block is used; if that fails, no handle of the block is
    // given out.
    if (pwrite(fd_, &mine, sizeof mine, off_t(block) * kRecordSize) != kRecordSize) return false;
    blocks_.push_back(block);
    // Blocks start at 1, so every handle of a block is usable and none is 0.
    nextInBlock_ = 0;
    return true;
}

bool HandleAllocator::readRecord(std::uint32_t block, Record& out) const {
    if (block < kFirstBlock || block > kLastBlock) return false;
    // A read past the end of the file comes back short and counts as no record.
    return pread(fd_, &out, sizeof out, off_t(block) * kRecordSize) == kRecordSize;
}

bool HandleAllocator::isLive(const Record& r) const {
    // Blanked records have pid 0; kill() with 0 would address our own process group.
    if (r.pid <= 0) return false;
    // A reused pid has another start time, so the old record counts as dead.
    if (r.startTime != 0) return processStartTime(r.pid) == r.startTime;
    return kill(r.pid, 0) == 0 || errno == EPERM;  // no /proc: the pid alone
}

}  // namespace korvel::winsys::detail
