#pragma once
// Memory whose addresses fit 32 bits, for the records of the platform's layout that carry an
// address in a 32-bit field (a tool's text); and the process-memory calls the locator makes on
// the notification area's process, which lives in this process here.

#include <cstddef>
#include <cstdint>

#include "platform/winsys/winsys_export.h"

namespace korvel::winsys {

// Zeroed memory below 4 GiB; nullptr when none can be had. Thread-safe.
KORVEL_WINSYS_EXPORT void* allocateLow(std::size_t size);
KORVEL_WINSYS_EXPORT bool freeLow(void* block);  // false when it is not a live block's start
// The 32-bit address of a byte in a live block (0 otherwise), and back: the bytes
// [address, address + size) when they lie in one live block, else nullptr, so a bad address in
// a record never reaches memory that is not ours.
KORVEL_WINSYS_EXPORT std::uint32_t lowAddress(const void* p);
KORVEL_WINSYS_EXPORT char* lowSpan(std::uint32_t address, std::size_t size);
// The longest NUL-terminated text starting at address inside its block (without the NUL, or
// up to the block's end).
KORVEL_WINSYS_EXPORT std::size_t lowTextLength(std::uint32_t address);

using HANDLE = std::int32_t;
constexpr std::uint32_t PROCESS_VM_OPERATION = 8;
constexpr std::uint32_t PROCESS_VM_READ = 16;
constexpr std::uint32_t PROCESS_VM_WRITE = 32;
constexpr std::uint32_t MEM_COMMIT = 0x1000;
constexpr std::uint32_t MEM_RESERVE = 0x2000;
constexpr std::uint32_t MEM_RELEASE = 0x8000;
constexpr std::uint32_t PAGE_READWRITE = 4;

// OpenProcess: only this process can be opened (another process gives 0, as access denied).
KORVEL_WINSYS_EXPORT HANDLE openProcess(std::uint32_t access, std::int32_t pid);
KORVEL_WINSYS_EXPORT bool closeHandle(HANDLE process);
// VirtualAllocEx with MEM_COMMIT and PAGE_READWRITE: a zeroed block's 32-bit address, or 0.
KORVEL_WINSYS_EXPORT std::uint32_t virtualAllocEx(HANDLE process, std::uint32_t size, std::uint32_t type,
                                                  std::uint32_t protect);
// VirtualFreeEx with MEM_RELEASE and size 0 frees the whole block at address.
KORVEL_WINSYS_EXPORT bool virtualFreeEx(HANDLE process, std::uint32_t address, std::uint32_t size,
                                        std::uint32_t type);
// False when the range is not inside a block of that process or the handle lacks the right.
KORVEL_WINSYS_EXPORT bool writeProcessMemory(HANDLE process, std::uint32_t address, const void* data,
                                             std::size_t size);
KORVEL_WINSYS_EXPORT bool readProcessMemory(HANDLE process, std::uint32_t address, void* data, std::size_t size);

}  // namespace korvel::winsys
