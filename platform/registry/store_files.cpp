#include "platform/registry/store_files.h"

#include "platform/system/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

Status readStoreFile(const std::filesystem::path& file, StoreFile& read) {
    read = StoreFile{};
    // Non-blocking, so that a FIFO planted in the file's place cannot hang the player; not
    // through a link, which is not the store's file (a write replaces it).
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return Status::Success;
        return statusFromErrno(errno, Status::CantRead);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Status::CantRead;
    if (!S_ISREG(info.st_mode)) return Status::Success;
    read.stamp = {info.st_dev, info.st_ino, info.st_size,
                  static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};

    std::string& contents = read.contents;
    std::size_t size = 0;
    // One byte past the limit tells a file of exactly the limit from a larger one.
    contents.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kMaxFileBytes) + 1);
    while (size < contents.size()) {
        const ssize_t got = ::read(fd.get(), contents.data() + size, contents.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Status::CantRead;
        if (got == 0) break;  // the file shrank meanwhile; keep what was there
        size += static_cast<std::size_t>(got);
    }
    read.whole = size <= kMaxFileBytes;
    contents.resize(std::min(size, kMaxFileBytes));
    return Status::Success;
}

Status replaceFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    // Private to the user, like the rest of the store.
    if (auto error = sys::WriteFileAtomically(file, contents, sys::SystemFileCalls(), 0600))
        return statusFromErrno(error->code.value(), Status::CantWrite);
    return Status::Success;
}

namespace {

std::filesystem::path damagedCopyOf(const std::filesystem::path& file) {
    return file.parent_path() / (file.filename().string() + ".damaged");
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    FileDescriptor first(::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    FileDescriptor second(::open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    struct stat infoA {}, infoB {};
    if (!first.valid() || !second.valid() || ::fstat(first.get(), &infoA) != 0 ||
        ::fstat(second.get(), &infoB) != 0 || !S_ISREG(infoA.st_mode) || !S_ISREG(infoB.st_mode) ||
        infoA.st_size != infoB.st_size)
        return false;
    char bufferA[65536], bufferB[65536];
    for (;;) {
        const ssize_t gotA = ::read(first.get(), bufferA, sizeof bufferA);
        if (gotA <= 0) return gotA == 0;
        std::size_t gotB = 0;
        while (gotB < static_cast<std::size_t>(gotA)) {
            const ssize_t more = ::read(second.get(), bufferB + gotB, static_cast<std::size_t>(gotA) - gotB);
            if (more <= 0) return false;
            gotB += static_cast<std::size_t>(more);
        }
        if (std::memcmp(bufferA, bufferB, static_cast<std::size_t>(gotA)) != 0) return false;
    }
}

}  // namespace

Status saveDamagedCopy(const std::filesystem::path& file) {
    const std::filesystem::path copy = damagedCopyOf(file);
    if (sameBytes(file, copy)) return Status::Success;
    if (auto error = sys::CopyFileAtomically(file, copy, 0600))
        return statusFromErrno(error->code.value(), Status::CantWrite);
    return Status::Success;
}

void removeStaleTemporaryFiles(const std::filesystem::path& file) {
    sys::RemoveStaleTemporaryFiles(file);
    sys::RemoveStaleTemporaryFiles(damagedCopyOf(file));
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    // Unlocked first: a child forked meanwhile shares the lock through its copy of the descriptor.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

Status FolderLock::acquire(const std::filesystem::path& lockFile) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // flock needs no write access
    if (fd_ < 0) return statusFromErrno(errno, Status::CantWrite);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) return statusFromErrno(errno, Status::CantWrite);
    }
    return Status::Success;
}

}  // namespace korvel::registry
