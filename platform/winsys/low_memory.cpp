/*
 * Hands out page-rounded mappings below 4 GiB and records them, so that a 32-bit address can be
 * checked against live blocks before it becomes a pointer. The process calls build on this: a
 * handle is a number tied to access rights, and a read or write goes through the handle check and
 * the block lookup to a plain memcpy. One mutex guards the tables. It is not recursive, so
 * functions here release it before calling another that takes it.
 */
#include "platform/winsys/low_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

namespace korvel::winsys {

namespace {

// A block may end exactly here, as its last byte is then at 0xFFFFFFFF.
constexpr std::uintptr_t kLimit = std::uintptr_t(1) << 32;

struct Blocks {
    std::mutex mutex;
    std::map<std::uintptr_t, std::size_t> blocks;  // start -> usable size
    std::map<HANDLE, std::uint32_t> processes;     // handle -> access rights
    // Filled by virtualAllocEx alone; blocks taken directly from allocateLow have no entry.
    std::map<std::uintptr_t, HANDLE> owners;       // block -> process handle that allocated it
    HANDLE nextHandle = 0x100;
};

Blocks& state() {
    static Blocks* s = new Blocks;  // never destroyed: callers may run during exit
    return *s;
}

std::size_t pageRounded(std::size_t size) {
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 1 gives 4096, 4096 stays 4096 and 4097 gives 8192.
    return (size + page - 1) / page * page;
}

void* mapLow(std::size_t length) {
#if defined(__x86_64__) && defined(MAP_32BIT)
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (p != MAP_FAILED) return p;
#endif
    // Elsewhere: ask for places low in memory until one is given there.
    for (std::uintptr_t hint = 0x10000000; hint + length < kLimit; hint += 0x10000000) {
        // Without MAP_FIXED the hint is only a wish: nothing already mapped is replaced, but the
        // kernel may answer with a high address. Such a mapping is given back and a hint 256 MiB
        // further on is tried.
        void* p = mmap(reinterpret_cast<void*>(hint), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        if (reinterpret_cast<std::uintptr_t>(p) + length <= kLimit) return p;
        munmap(p, length);
    }
    return nullptr;
}

// The block holding [address, address + size); caller holds the mutex.
const std::pair<const std::uintptr_t, std::size_t>* blockOf(Blocks& s, std::uintptr_t address, std::size_t size) {
    // Blocks do not overlap, so only the last one starting at or below address can hold it.
    auto it = s.blocks.upper_bound(address);
    if (it == s.blocks.begin()) return nullptr;
    --it;
    // Compared by subtraction, so that address + size cannot wrap. In a 4096-byte block at
    // 0x10000000, address 0x10000FF0 leaves 16 bytes: size 16 passes, 17 fails.
    if (address < it->first || address - it->first > it->second || it->second - (address - it->first) < size)
        return nullptr;
    return &*it;
}

}  // namespace

void* allocateLow(std::size_t size) {
    if (size == 0 || size > 0x10000000) return nullptr;
    const std::size_t length = pageRounded(size);
    void* p = mapLow(length);
    if (!p) return nullptr;
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    // The rounded length is kept, so lookups accept the whole last page, not just the bytes asked
    // for.
    s.blocks[reinterpret_cast<std::uintptr_t>(p)] = length;
    return p;
}

bool freeLow(void* block) {
    Blocks& s = state();
    std::size_t length = 0;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.blocks.find(reinterpret_cast<std::uintptr_t>(block));
        if (it == s.blocks.end()) return false;
        length = it->second;
        // The entry must go before the mapping does. After munmap another thread may get the same
        // address and record it, and a late erase would remove that newer block.
        s.blocks.erase(it);
        s.owners.erase(reinterpret_cast<std::uintptr_t>(block));
    }
    munmap(block, length);
    return true;
}

std::uint32_t lowAddress(const void* p) {
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    auto address = reinterpret_cast<std::uintptr_t>(p);
    // Size 0 asks only about the address. The cast loses nothing, since recorded blocks end at or
    // below 4 GiB.
    return blockOf(s, address, 0) ? std::uint32_t(address) : 0;
}

char* lowSpan(std::uint32_t address, std::size_t size) {
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    // The mutex covers only the lookup; the pointer holds until the block is freed.
    return address && blockOf(s, address, size) ? reinterpret_cast<char*>(std::uintptr_t(address)) : nullptr;
}

std::size_t lowTextLength(std::uint32_t address) {
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    const auto* block = address ? blockOf(s, address, 0) : nullptr;
    if (!block) return 0;
    // Bounds the search: at offset 4090 of a 4096-byte block, at most 6 bytes are read.
    const std::size_t room = block->second - (address - block->first);
    const char* p = reinterpret_cast<const char*>(std::uintptr_t(address));
    const void* nul = std::memchr(p, 0, room);
    return nul ? std::size_t(static_cast<const char*>(nul) - p) : room;
}

HANDLE openProcess(std::uint32_t access, std::int32_t pid) {
    if (pid != std::int32_t(getpid())) return 0;
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    HANDLE h = s.nextHandle++;
    s.processes[h] = access;
    return h;
}

bool closeHandle(HANDLE process) {
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    // Blocks allocated through the handle stay alive and can be freed through another open handle.
    return s.processes.erase(process) == 1;
}

std::uint32_t virtualAllocEx(HANDLE process, std::uint32_t size, std::uint32_t type, std::uint32_t protect) {
    {
        Blocks& s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.processes.find(process);
        if (it == s.processes.end() || !(it->second & PROCESS_VM_OPERATION)) return 0;
    }
    if (!(type & MEM_COMMIT) || protect != PAGE_READWRITE) return 0;
    void* p = allocateLow(size);
    if (!p) return 0;
    Blocks& s = state();
    std::lock_guard lock(s.mutex);
    s.owners[reinterpret_cast<std::uintptr_t>(p)] = process;
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(p));
}

bool virtualFreeEx(HANDLE process, std::uint32_t address, std::uint32_t size, std::uint32_t type) {
    if (type != MEM_RELEASE || size != 0) return false;
    {
        Blocks& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.processes.count(process)) return false;
        auto owner = s.owners.find(address);
        if (owner == s.owners.end()) return false;
    }
    return freeLow(reinterpret_cast<void*>(std::uintptr_t(address)));
}

namespace {
// Shared gate of the two memory calls: the handle must be open with the needed right, then the
// whole range must lie in one live block.
char* processSpan(HANDLE process, std::uint32_t needed, std::uint32_t address, std::size_t size) {
    {
        Blocks& s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.processes.find(process);
        if (it == s.processes.end() || !(it->second & needed)) return nullptr;
    }
    return lowSpan(address, size);
}
}  // namespace

bool writeProcessMemory(HANDLE process, std::uint32_t address, const void* data, std::size_t size) {
    char* target = processSpan(process, PROCESS_VM_WRITE, address, size);
    // Null data is accepted only with size 0, and the memcpy is then skipped.
    if (!target || (!data && size)) return false;
    if (size) std::memcpy(target, data, size);
    return true;
}

bool readProcessMemory(HANDLE process, std::uint32_t address, void* data, std::size_t size) {
    const char* source = processSpan(process, PROCESS_VM_READ, address, size);
    if (!source || (!data && size)) return false;
    if (size) std::memcpy(data, source, size);
    return true;
}

}  // namespace korvel::winsys
