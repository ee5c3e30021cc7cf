#include "platform/winsys/ipc_channel.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

namespace korvel::winsys::detail {

namespace {

using Clock = std::chrono::steady_clock;

bool makeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerCredentials(int fd, ucred& cred) {
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
}

int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(left) + 1;
}

// Waits until fd has `events` (fd -1: just the time), serving our own incoming requests
// meanwhile. False on timeout or when fd reports an error without the wanted event.
bool waitFor(int fd, short events, Clock::time_point deadline, int serveFd,
             const std::function<void()>& serve) {
    for (;;) {
        int left = remainingMs(deadline);
        if (left == 0) return false;
        pollfd fds[2] = {{fd, events, 0}, {serve ? serveFd : -1, POLLIN, 0}};
        int n = poll(fds, 2, left);
        if (n < 0 && errno != EINTR) return false;
        if (n <= 0) continue;
        if (fds[1].revents & POLLIN) serve();
        if (fds[0].revents & events) return true;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Frees the socket's path of what a dead process that had our pid left there, or of a folder
// planted there: only what belongs to this user is removed. "" when the path is free.
std::string clearPath(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (st.st_uid != geteuid()) return "something of another user is in the way";
    std::error_code error;
    // Links inside a folder are removed, never followed.
    if (S_ISDIR(st.st_mode)) std::filesystem::remove_all(path, error);
    else if (unlink(path.c_str()) != 0) error = std::error_code(errno, std::generic_category());
    return error ? "cannot remove what is in the way: " + error.message() : std::string();
}

}  // namespace

std::string socketPathFor(const std::string& folder, pid_t pid) {
    return folder + "/ipc." + std::to_string(pid);
}

// ---------------------------------------------------------------------------------- server

IpcServer::IpcServer(std::string socketPath, Handler handler)
    : path_(std::move(socketPath)), handler_(std::move(handler)) {
    // No path: a process on its own, whose caller has said why; there is nothing to listen on.
    if (path_.empty()) return;
    if (startListening()) return;
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    if (epollFd_ >= 0) close(epollFd_);
    epollFd_ = -1;
    // Without the socket no other start finds this process: said once, never silently.
    std::fprintf(stderr, "%s: cannot listen on %s (%s); other starts will not find this process\n",
                 program_invocation_short_name, path_.c_str(), problem_.c_str());
}

bool IpcServer::startListening() {
    sockaddr_un addr;
    if (!makeAddress(path_, addr)) {
        problem_ = "the path is too long for a socket";
        return false;
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        problem_ = std::strerror(errno);
        return false;
    }
    problem_ = clearPath(path_);
    if (!problem_.empty()) return false;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        problem_ = std::strerror(errno);
        return false;
    }
    if (chmod(path_.c_str(), 0600) != 0 || listen(listenFd_, 16) != 0) {
        problem_ = std::strerror(errno);
        unlink(path_.c_str());
        return false;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    if (epollFd_ < 0 || epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev) != 0) {
        problem_ = std::strerror(errno);
        unlink(path_.c_str());
        return false;
    }
    return true;
}

IpcServer::~IpcServer() {
    for (auto& [id, c] : connections_) close(c.fd);
    if (epollFd_ >= 0) close(epollFd_);
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(path_.c_str());
    }
}

void IpcServer::makeRoomFor(pid_t peer) {
    // Ids grow with age, so the map's order is oldest first.
    std::size_t ofPeer = 0;
    std::uint64_t oldestOfPeer = 0;
    for (const auto& [id, c] : connections_) {
        if (c.peer != peer) continue;
        if (ofPeer++ == 0) oldestOfPeer = id;
    }
    if (ofPeer >= kMaxPerPeer)
        drop(oldestOfPeer);
    else if (connections_.size() >= kMaxConnections)
        drop(connections_.begin()->first);
}

void IpcServer::process() {
    if (!listening()) return;
    auto now = Clock::now();
    std::vector<std::uint64_t> stale;
    for (auto& [id, c] : connections_) {
        if (now - c.since > kConnectionLifetime) stale.push_back(id);
    }
    for (auto id : stale) drop(id);

    // Room for every descriptor that can be ready: one call serves all of them.
    epoll_event events[kMaxConnections + 1];
    int n = epoll_wait(epollFd_, events, int(std::size(events)), 0);
    for (int i = 0; i < n; ++i) {
        // A nested process() (from inside a handler) may already have dealt with any of these.
        if (events[i].data.u64 == 0)
            acceptAll();
        else
            readFrom(events[i].data.u64);
    }
}

void IpcServer::acceptAll() {
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        ucred cred{};
        if (!peerCredentials(fd, cred) || cred.uid != geteuid()) {
            close(fd);  // another user: no answer
            continue;
        }
        // A flood of idle connections only ever pushes out its own, or the oldest waiting one.
        makeRoomFor(cred.pid);
        auto id = nextId_++;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = id;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            close(fd);
            continue;
        }
        connections_[id] = Connection{fd, cred.pid, {}, Clock::now()};
        readFrom(id);  // the request has often arrived with the connection
    }
}

void IpcServer::readFrom(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    char buf[16384];
    bool ended = false;  // the sender shut its side: no more bytes will come
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) {
            drop(id);
            return;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        c.in.append(buf, std::size_t(n));
        if (c.in.size() > kHeaderSize + kMaxText) break;  // decodeRequest rejects it below
    }
    Request request;
    switch (decodeRequest(c.in, request)) {
        case Decode::NeedMore:
            if (ended) drop(id);  // it ended before a whole request arrived
            return;
        case Decode::Bad:
            drop(id);
            return;
        case Decode::Ok:
            break;
    }
    // Take the connection out before the handler runs: it may re-enter process().
    int fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    connections_.erase(it);
    LRESULT result = handler_ ? handler_(request) : 0;
    std::string answer = encodeAnswer(result);
    // The answer fits any socket buffer; a sender that gave up has closed, which MSG_NOSIGNAL
    // turns into a harmless EPIPE.
    (void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
}

void IpcServer::drop(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    close(it->second.fd);
    connections_.erase(it);
}

// ---------------------------------------------------------------------------------- client

std::optional<LRESULT> ipcRequest(const std::string& socketPath, const ExpectedPeer& peer,
                                  const Request& request, int timeoutMs, int serveFd,
                                  const std::function<void()>& serve) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::string frame = encodeRequest(request);
    sockaddr_un addr;
    if (frame.empty() || !makeAddress(socketPath, addr)) return std::nullopt;
    Fd sock(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (sock.get() < 0) return std::nullopt;

    // A full backlog answers EAGAIN at once; try again until the deadline.
    while (connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return std::nullopt;  // no such socket: the process is gone
        auto retry = std::min(deadline, Clock::now() + std::chrono::milliseconds(10));
        waitFor(-1, 0, retry, serveFd, serve);
        if (Clock::now() >= deadline) return std::nullopt;
    }
    ucred cred{};
    if (!peerCredentials(sock.get(), cred) || cred.uid != peer.uid || (peer.pid != 0 && cred.pid != peer.pid))
        return std::nullopt;

    std::size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = send(sock.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(sock.get(), POLLOUT, deadline, serveFd, serve))
            continue;
        return std::nullopt;
    }

    std::string answer;
    for (;;) {
        LRESULT result = 0;
        switch (decodeAnswer(answer, result)) {
            case Decode::Ok:
                return result;
            case Decode::Bad:
                return std::nullopt;
            case Decode::NeedMore:
                break;
        }
        char buf[kAnswerSize];
        ssize_t n = recv(sock.get(), buf, kAnswerSize - answer.size(), 0);
        if (n > 0) {
            answer.append(buf, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(sock.get(), POLLIN, deadline, serveFd, serve))
            continue;
        return std::nullopt;  // closed unanswered, failed, or out of time
    }
}

}  // namespace korvel::winsys::detail
