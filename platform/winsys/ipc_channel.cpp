#include "platform/winsys/ipc_channel.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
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

}  // namespace

std::string socketPathFor(const std::string& folder, pid_t pid) {
    return folder + "/ipc." + std::to_string(pid);
}

// ---------------------------------------------------------------------------------- server

IpcServer::IpcServer(std::string socketPath, Handler handler)
    : path_(std::move(socketPath)), handler_(std::move(handler)) {
    sockaddr_un addr;
    if (!makeAddress(path_, addr)) return;
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    unlink(path_.c_str());  // a leftover of a dead process that had our pid
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(path_.c_str(), 0600) != 0 || listen(listenFd_, 16) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    if (epollFd_ < 0 || epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev) != 0) {
        if (epollFd_ >= 0) close(epollFd_);
        epollFd_ = -1;
    }
}

IpcServer::~IpcServer() {
    for (auto& [id, c] : connections_) close(c.fd);
    if (epollFd_ >= 0) close(epollFd_);
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(path_.c_str());
    }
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
        if (!peerCredentials(fd, cred) || cred.uid != geteuid() || connections_.size() >= kMaxConnections) {
            close(fd);  // another user, or a flood: no answer
            continue;
        }
        auto id = nextId_++;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = id;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            close(fd);
            continue;
        }
        connections_[id] = Connection{fd, {}, Clock::now()};
        readFrom(id);  // the request has often arrived with the connection
    }
}

void IpcServer::readFrom(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    char buf[16384];
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            drop(id);  // closed or failed before a whole request arrived
            return;
        }
        c.in.append(buf, std::size_t(n));
        if (c.in.size() > kHeaderSize + kMaxText) break;  // decodeRequest rejects it below
    }
    Request request;
    switch (decodeRequest(c.in, request)) {
        case Decode::NeedMore:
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
