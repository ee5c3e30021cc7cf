/*
 * Turns a message name into a number by its line position in a shared file. registerName answers
 * from its cache if it can; otherwise it locks the file, numbers the lines, caches them and
 * appends the name if none matched. The lock spans both the read and the append, so two processes
 * cannot give one number to different names.
 */
#include "platform/winsys/message_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/winsys/text_compare.h"

namespace korvel::winsys::detail {

namespace {

std::string readAll(int fd) {
    std::string data;
    char buf[8192];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return data;
        data.append(buf, std::size_t(n));
        at += n;
    }
}

bool writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        // A signal may interrupt the call before anything is written; the same bytes are then
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

MessageRegistry::MessageRegistry(std::string folder)
    : path_(folder.empty() ? std::string() : std::move(folder) + "/messages") {}

UINT MessageRegistry::registerName(const std::string& name) {
    if (name.empty() || name.size() > kMaxName ||
        name.find_first_of(std::string("\n\0", 2)) != std::string::npos)
        return 0;
    std::string key = foldCase(name);
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    if (path_.empty()) {
        // Cache entries are never removed, so its size gives the next number: the third name gets
        // 0xC002.
        const UINT number = kFirst + UINT(known_.size());
        if (number > kLast) return 0;
        known_.emplace(key, number);
        return number;
    }

    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 0;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    UINT result = 0;
    std::string data = readAll(fd);
    UINT number = kFirst;
    std::size_t start = 0;
    while (start < data.size() && number <= kLast) {
        // A last line without its line break (a writer died mid-line) still counts as an entry.
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = foldCase(data.substr(start, end - start));
        known_.emplace(line, number);
        if (line == key) result = number;
        ++number;
        start = end + 1;
    }
    if (result == 0 && number <= kLast) {
        // A torn last line is closed first: to "a\nb" the text "\nc\n" is added, so b keeps 0xC001
        // and c gets 0xC002.
        std::string entry = (data.empty() || data.back() == '\n' ? "" : "\n") + name + "\n";
        if (writeAll(fd, entry)) {
            result = number;
            known_.emplace(key, number);
        }
    }
    flock(fd, LOCK_UN);
    close(fd);
    return result;
}

}  // namespace korvel::winsys::detail
