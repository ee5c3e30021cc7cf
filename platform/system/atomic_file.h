#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace korvel::sys {

// Why a file could not be written. The previous file, if any, is left as it was.
struct FileError {
    std::error_code code;
    std::string message;  // what failed and on which path, for a log or a message box
};

// The system calls the atomic writer makes, so tests can make each of them fail.
struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

const FileCalls& SystemFileCalls();

// Replaces `target` with `bytes` so that anyone reading it, before or after a crash or a full
// disk, sees either the whole previous file or the whole new one: the bytes go to a fresh
// temporary file in the same folder (created exclusively, never through a link, mode 0600 while
// it is written), are flushed to disk and the temporary file is renamed over the target.
// Works whether or not the target exists; creates its folder if needed. The path itself is
// replaced: a symbolic link there becomes a regular file and the link's destination is left
// as it was. Keeps the mode of an existing regular file; a new file gets newFileMode less the
// umask. A temporary file left behind by an earlier crash is never reused or renamed.
[[nodiscard]] std::optional<FileError> WriteFileAtomically(const std::filesystem::path& target,
                                                           std::string_view bytes,
                                                           const FileCalls& calls = SystemFileCalls(),
                                                           mode_t newFileMode = 0666);

// The same with the whole contents of the regular file `source` (a link there is refused).
[[nodiscard]] std::optional<FileError> CopyFileAtomically(const std::filesystem::path& source,
                                                          const std::filesystem::path& target,
                                                          mode_t newFileMode = 0600);

// Removes the temporary files of `target` (in its folder, named as the writer above names them,
// regular files of this user) whose writing process is gone; returns how many.
int RemoveStaleTemporaryFiles(const std::filesystem::path& target);

}  // namespace korvel::sys
