#include "platform/registry/store_files.h"

#include "platform/system/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace korvel::registry {
namespace {

Status statusFromErrno(int error, Status otherwise) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return Status::AccessDenied;
    default: return otherwise;
    }
}

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Reports the close error, which is where some file systems first report a failed write.
    bool close() {
        if (fd_ < 0) return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

}  // namespace

Status ensureFolder(const std::filesystem::path& folder) {
    // mkdir per level rather than a umask change, which would reach every thread's files.
    std::filesystem::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return statusFromErrno(errno, Status::CantWrite);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Status::CantWrite;
    return Status::Success;
}

Status readStoreFile(const std::filesystem::path& file, std::string& contents) {
    contents.clear();
    // Non-blocking, so that a FIFO planted in the file's place cannot hang the player.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) return Status::Success;  // nothing written yet
        return statusFromErrno(errno, Status::CantRead);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Status::CantRead;
    if (!S_ISREG(info.st_mode)) return Status::Success;

    std::size_t size = 0;
    contents.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kMaxFileBytes));
    while (size < contents.size()) {
        const ssize_t got = ::read(fd.get(), contents.data() + size, contents.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Status::CantRead;
        if (got == 0) break;  // the file shrank meanwhile; keep what was there
        size += static_cast<std::size_t>(got);
    }
    contents.resize(size);
    return Status::Success;
}

Status replaceFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    // Private to the user, like the rest of the store.
    if (auto error = sys::WriteFileAtomically(file, contents, sys::SystemFileCalls(), 0600))
        return statusFromErrno(error->code.value(), Status::CantWrite);
    return Status::Success;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

Status FolderLock::acquire(const std::filesystem::path& lockFile) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);  // flock needs no write access
    if (fd_ < 0) return statusFromErrno(errno, Status::CantWrite);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) return statusFromErrno(errno, Status::CantWrite);
    }
    return Status::Success;
}

}  // namespace korvel::registry
