#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace korvel::sys {
namespace {

namespace fs = std::filesystem;

int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

FileError ErrorOf(int error, std::string_view what, const fs::path& path) {
    std::error_code code(error, std::generic_category());
    return {code, std::string(what) + " " + path.string() + ": " + code.message()};
}

// Where the bytes must land: the destination of a symbolic link, so that a linked settings
// file (a dotfiles checkout, say) stays linked instead of being replaced by a plain file.
fs::path ResolveLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(path, error)) break;
        const fs::path destination = fs::read_symlink(path, error);
        if (error) break;
        path = destination.is_absolute() ? destination : path.parent_path() / destination;
    }
    return path;
}

// A name no earlier run can have left behind with the same spelling in practice; O_EXCL
// settles the rest.
fs::path TemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%llx-%u.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(now), counter++);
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

const FileCalls& SystemFileCalls() {
    static const FileCalls calls{&OpenFile, &::write, &::fsync, &::close, &::rename};
    return calls;
}

std::optional<FileError> WriteFileAtomically(const fs::path& requested, std::string_view bytes,
                                             const FileCalls& sys, mode_t newFileMode) {
    const fs::path target = ResolveLinks(requested);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    if (folderError)
        return FileError{folderError,
                         "cannot create the folder " + folder.string() + ": " + folderError.message()};

    struct stat existing {};
    const bool keepMode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = keepMode ? (existing.st_mode & 07777) : newFileMode;  // less the umask

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(target);
        fd = sys.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return ErrorOf(errno, "cannot create a file in", folder);
    }
    if (fd < 0) return ErrorOf(EEXIST, "cannot create a file in", folder);

    auto fail = [&](int error, std::string_view what) {
        if (fd >= 0) sys.close(fd);
        ::unlink(temporary.c_str());
        return ErrorOf(error, what, target);
    };

    if (keepMode) ::fchmod(fd, mode);  // the umask may have narrowed it
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = sys.write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return fail(written < 0 ? errno : ENOSPC, "cannot write");
        done += static_cast<std::size_t>(written);
    }
    if (sys.fsync(fd) != 0) return fail(errno, "cannot flush");
    const int closed = sys.close(fd);
    fd = -1;
    if (closed != 0) return fail(errno, "cannot write");
    if (sys.rename(temporary.c_str(), target.c_str()) != 0) return fail(errno, "cannot replace");
    FlushFolder(folder);
    return std::nullopt;
}

}  // namespace korvel::sys
