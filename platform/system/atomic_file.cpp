/*
 * Replaces a file in one step: the new contents go into a temporary file in the same folder, which
 * is flushed and then renamed over the target. Writing bytes and copying a file share
 * ReplaceAtomically and differ only in the Filler that supplies the data. The main calls on the
 * temporary file go through a FileCalls table, so a caller can substitute them. An empty optional
 * means success, and a FileError carries the code and a readable message. The cleanup at the end
 * recognizes leftovers by the name pattern TemporaryName produces, so the two must change
 * together.
 */
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/system/leftovers.h"

namespace korvel::sys {
namespace {

namespace fs = std::filesystem;

// ::open is variadic, so its address does not fit a pointer to a function with three fixed
// parameters.
int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

FileError ErrorOf(int error, std::string_view what, const fs::path& path) {
    std::error_code code(error, std::generic_category());
    return {code, std::string(what) + " " + path.string() + ": " + code.message()};
}

// The process's umask, read without changing it (umask() would, for every thread at once).
mode_t CurrentUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    // This common default stands when the status file cannot be opened or has no Umask line.
    unsigned mask = 022;
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
}

constexpr std::string_view kTemporaryEnd = ".tmp";

// A name no earlier run can have left behind with the same spelling in practice; O_EXCL
// settles the rest.
fs::path TemporaryName(const fs::path& target) {
    // Shared by all threads, so two calls that read the same clock value still get different
    // names.
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    // For target "a.txt", pid 1234, clock 0x5f and count 0 the name is a.txt.1234-5f-0.tmp.
    // TemporaryWriter parses this form back.
    std::snprintf(suffix, sizeof suffix, ".%ld-%llx-%u.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(now), counter++);
    // Staying in the target's folder keeps both names on one file system, which rename needs.
    return target.parent_path() / (target.filename().string() + suffix);
}

// Makes the rename itself durable; a folder that cannot be flushed does not undo the write.
void FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// The table is built once, on first use, and lives until the program ends, so the reference may be
// kept.
const FileCalls& SystemFileCalls() {
    static const FileCalls calls{&OpenFile, &::write, &::fsync, &::close, &::rename};
    return calls;
}

namespace {

// Fills the open temporary file; 0 when done, else the errno of the failure.
using Filler = std::function<int(int fd)>;

// Makes `target` a new file holding what `fill` writes. On every failure the target keeps its old
// contents, and a temporary file already made is unlinked. `fill` must leave the descriptor open,
// since it is flushed and closed here.
std::optional<FileError> ReplaceAtomically(const fs::path& target, const FileCalls& sys, mode_t newFileMode,
                                           const Filler& fill) {
    // A bare file name has an empty parent, which stands for the current folder.
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    if (folderError)
        return FileError{folderError,
                         "cannot create the folder " + folder.string() + ": " + folderError.message()};

    // The path itself is replaced: a link there gives way to the new file and its destination
    // is never written, so a planted link cannot make a save land anywhere else.
    struct stat existing {};
    // lstat does not follow a link, so the mode of a link's destination is never taken over.
    const bool keepMode = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // An existing file keeps its permissions. A new one gets newFileMode less the umask: 0666 with
    // umask 022 gives 0644.
    const mode_t mode = keepMode ? (existing.st_mode & 07777) : (newFileMode & ~CurrentUmask() & 07777);

    fs::path temporary;
    int fd = -1;
    // Only a name that is already taken is worth another try; any other error would repeat, so it
    // is returned at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(target);
        fd = sys.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) return ErrorOf(errno, "cannot create a file in", folder);
    }
    if (fd < 0) return ErrorOf(EEXIST, "cannot create a file in", folder);

    // The error arrives by value, so the close and unlink here cannot overwrite the errno being
    // reported.
    auto fail = [&](int error, std::string_view what) {
        if (fd >= 0) sys.close(fd);
        ::unlink(temporary.c_str());
        return ErrorOf(error, what, target);
    };

    // The file was created as 0600. fchmod is not subject to the umask, so it sets exactly the
    // mode computed above.
    if (mode != 0600) ::fchmod(fd, mode);
    if (const int error = fill(fd)) return fail(error, "cannot write");
    // The flush has to come before the rename; otherwise a power loss could leave the target's
    // name on a file whose data never reached the disk.
    if (sys.fsync(fd) != 0) return fail(errno, "cannot flush");
    const int closed = sys.close(fd);
    // Linux releases the descriptor even when close fails. Forgetting it now keeps `fail` from
    // closing a number another thread may have received since.
    fd = -1;
    if (closed != 0) return fail(errno, "cannot write");
    if (sys.rename(temporary.c_str(), target.c_str()) != 0) return fail(errno, "cannot replace");
    FlushFolder(folder);
    return std::nullopt;
}

// Writes all bytes and returns 0 or an errno. A short write continues from where it stopped: if 4
// of 10 bytes went out, the next call offers the other 6.
int WriteAll(const FileCalls& sys, int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = sys.write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and could repeat forever, so it is reported as a full
        // disk.
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// "<name>.<pid>-<hex>-<count>.tmp": the pid, when `name` is such a temporary name of `target`.
std::optional<pid_t> TemporaryWriter(std::string_view name, std::string_view target) {
    if (!name.starts_with(target) || !name.ends_with(kTemporaryEnd)) return std::nullopt;
    name.remove_prefix(target.size());
    name.remove_suffix(kTemporaryEnd.size());
    if (!name.starts_with('.')) return std::nullopt;
    name.remove_prefix(1);
    const std::optional<pid_t> pid = PidAtStart(name, "-");
    if (!pid) return std::nullopt;
    name.remove_prefix(name.find('-') + 1);
    const std::size_t dash = name.find('-');
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // What is left of the example above is now "5f-0". Both parts must be non-empty, so
    // a.txt.1234-notes.tmp is not taken for a temporary file.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
    // Only lower-case digits count as hex, because that is how %llx prints them.
    if (!std::all_of(name.begin(), name.begin() + dash, isHex) ||
        !std::all_of(name.begin() + dash + 1, name.end(), isDigit))
        return std::nullopt;
    return pid;
}

}  // namespace

std::optional<FileError> WriteFileAtomically(const fs::path& target, std::string_view bytes,
                                             const FileCalls& sys, mode_t newFileMode) {
    return ReplaceAtomically(target, sys, newFileMode, [&](int fd) { return WriteAll(sys, fd, bytes); });
}

std::optional<FileError> CopyFileAtomically(const fs::path& source, const fs::path& target,
                                            mode_t newFileMode) {
    // Non-blocking and not through a link: only a regular file of that name is copied.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) return ErrorOf(errno, "cannot read", source);
    struct stat info {};
    // The open descriptor is checked rather than the path, so the file tested is the one that gets
    // read.
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return ErrorOf(EINVAL, "cannot copy", source);
    }
    const FileCalls& sys = SystemFileCalls();
    // Copies in pieces, so the file's size does not matter for memory. The source stays open until
    // the replacement has finished or failed.
    auto error = ReplaceAtomically(target, sys, newFileMode, [&](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno;
            if (got == 0) return 0;
            if (const int failed = WriteAll(sys, fd, {buffer, static_cast<std::size_t>(got)})) return failed;
        }
    });
    ::close(in);
    return error;
}

int RemoveStaleTemporaryFiles(const fs::path& target) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string name = target.filename().string();
    // The callback answers with the writer's pid for a matching name and with nothing for other
    // entries.
    return RemoveLeftovers(folder, LeftoverKind::RegularFile,
                           [&](std::string_view entry) { return TemporaryWriter(entry, name); });
}

}  // namespace korvel::sys
