#pragma once
// Window handles unique per user across processes.
//
// The runtime folder holds one record file, "handle-blocks": record b (16 bytes at b*16) names
// the process that owns handle block b, i.e. handles b*4096 .. b*4096+4095. A process claims a
// block under an exclusive flock by appending a record, so no two processes ever hand out the
// same handle, and any process can look up the owner of a handle. A record carries the owner's
// pid and its start time: a record whose process is gone (or whose pid now names another
// process) owns nothing, so a stale handle of a dead player is simply "not a window".

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/winsys/winsys.h"

namespace korvel::winsys::detail {

// Exported for the unit tests only.
class KORVEL_WINSYS_EXPORT HandleAllocator {
public:
    static constexpr int kBlockBits = 12;            // 4096 handles per block
    static constexpr std::uint32_t kFirstBlock = 1;  // handles start at 4096
    static constexpr std::uint32_t kLastBlock = 0x7FFFFFFF >> kBlockBits;

    // An empty folder: handles for this process alone, from the top blocks down, which no
    // shared record file reaches in practice (so another process takes them for no window).
    explicit HandleAllocator(const std::string& folder);  // throws std::runtime_error
    ~HandleAllocator();                                   // gives this process's blocks up
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    HWND allocate();                   // 0 when no block can be claimed
    bool ownsHandle(HWND hwnd) const;  // in a block of this process
    pid_t ownerOf(HWND hwnd) const;    // the live process owning hwnd's block; 0 when none

private:
    struct Record;
    bool claimBlock();
    bool readRecord(std::uint32_t block, Record& out) const;
    bool isLive(const Record& r) const;

    int fd_ = -1;
    pid_t pid_;
    unsigned long long startTime_;
    std::vector<std::uint32_t> blocks_;
    std::uint32_t nextInBlock_ = 1u << kBlockBits;  // no block yet
};

}  // namespace korvel::winsys::detail
