#pragma once

#include "platform/registry/status.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::registry {

// Far above anything the player writes; a larger file is read only up to here (and is then
// never written back, see RegistryStore), and a write that would exceed it is refused.
inline constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

// Creates the folder and its parents (mode 0700 for the ones it makes).
Status ensureFolder(const std::filesystem::path& folder);

// Which file a read saw; equal stamps mean nobody wrote it in between.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct StoreFile {
    std::string contents;
    bool whole = true;  // false when the file is larger than kMaxFileBytes
    FileStamp stamp;    // all zero when there is no regular file
};

// Reads a root's file. A missing file, or one that is not a regular file (a link, a folder, a
// FIFO), reads as empty; a file that exists but cannot be read is an error, so a write never
// replaces data it could not see.
Status readStoreFile(const std::filesystem::path& file, StoreFile& read);

// Writes a temporary file beside `file`, flushes it to disk and renames it over `file`, so a
// reader sees the old or the new contents, never a mixture, and a failed write leaves the old
// file as it was.
Status replaceFileAtomically(const std::filesystem::path& file, std::string_view contents);

// Saves a copy of `file` as "<file>.damaged" (atomically, mode 0600) unless an equal copy is
// there already.
Status saveDamagedCopy(const std::filesystem::path& file);

// Removes the temporary files of `file` and of its damaged copy left by killed writers.
void removeStaleTemporaryFiles(const std::filesystem::path& file);

// An exclusive flock on a lock file, held for the life of the object. Every read-modify-write
// of the store happens under it, across processes and across threads of one process (each
// holder opens the lock file itself).
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    Status acquire(const std::filesystem::path& lockFile);

private:
    int fd_ = -1;
};

}  // namespace korvel::registry
