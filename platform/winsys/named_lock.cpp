#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/winsys/runtime_folder.h"
#include "platform/winsys/winsys.h"

namespace korvel::winsys {

namespace {

// Any mutex name becomes a safe file name: letters, digits, '-', '_' and '.' stay, the rest is
// written as %XX, so "a/b" and "a%2Fb" cannot meet and no name leaves the folder.
std::string lockFileName(const std::string& name) {
    std::string out = "lock.";
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        if (plain) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

NamedLock::NamedLock(const std::string& runtimeFolder, const std::string& name) {
    try {
        std::string path = detail::prepareRuntimeFolder(runtimeFolder) + "/" + lockFileName(name);
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } catch (const std::exception&) {
        fd_ = -1;  // lock() and tryLock() report the failure
    }
}

NamedLock::~NamedLock() {
    unlock();
    if (fd_ >= 0) close(fd_);
}

bool NamedLock::lock() {
    if (fd_ < 0) return false;
    while (!held_) {
        if (flock(fd_, LOCK_EX) == 0)
            held_ = true;
        else if (errno != EINTR)
            return false;
    }
    return true;
}

bool NamedLock::tryLock() {
    if (fd_ < 0) return false;
    if (!held_ && flock(fd_, LOCK_EX | LOCK_NB) == 0) held_ = true;
    return held_;
}

void NamedLock::unlock() {
    if (held_ && fd_ >= 0) flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace korvel::winsys
