#pragma once
// The per-process Unix socket over which set-text and is-window travel between processes.
//
// Each process listens on "<runtime folder>/ipc.<pid>" (the folder is 0700). A sender opens one
// connection per request, sends one request frame and waits for one answer frame. The server
// side never blocks: incomingFd() is an epoll descriptor that is readable whenever the listening
// socket or a half-read connection has data, and process() does what can be done at once.
// Only peers of this user are served (SO_PEERCRED); others are disconnected unanswered.
// A request that arrived whole is answered even when its sender has shut its writing side.
// Connections still waiting for their request are few per peer process and few in all; a new
// one always gets in, pushing out the oldest waiting one of its own process, else of anyone.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/winsys/wire.h"

namespace korvel::winsys::detail {

// socketPathFor and ipcRequest are exported for the unit tests only.
KORVEL_WINSYS_EXPORT std::string socketPathFor(const std::string& folder, pid_t pid);

// Exported for the unit tests only.
class KORVEL_WINSYS_EXPORT IpcServer {
public:
    using Handler = std::function<LRESULT(const Request&)>;
    static constexpr std::size_t kMaxConnections = 32;
    static constexpr std::size_t kMaxPerPeer = 4;
    static constexpr std::chrono::seconds kConnectionLifetime{10};

    // Something at socketPath that is not a socket is removed when it belongs to this user;
    // otherwise, or when listening fails, problem() says why (also one line on stderr). An
    // empty socketPath makes a server that does not listen, silently (a process on its own).
    IpcServer(std::string socketPath, Handler handler);
    ~IpcServer();
    IpcServer(const IpcServer&) = delete;
    IpcServer& operator=(const IpcServer&) = delete;

    bool listening() const { return epollFd_ >= 0; }
    int fd() const { return epollFd_; }
    const std::string& problem() const { return problem_; }
    // Accepts, reads and answers what is ready. Re-entrant: a handler may wait for another
    // process, which serves this process's incoming requests in the meantime.
    void process();

private:
    struct Connection {
        int fd;
        pid_t peer;
        std::string in;
        std::chrono::steady_clock::time_point since;
    };
    bool startListening();
    void makeRoomFor(pid_t peer);
    void acceptAll();
    void readFrom(std::uint64_t id);
    void drop(std::uint64_t id);

    std::string path_;
    Handler handler_;
    std::string problem_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    std::map<std::uint64_t, Connection> connections_;
    std::uint64_t nextId_ = 1;  // 0 is the listening socket in epoll
};

// What the sender insists on about the listening process; pid 0 accepts any pid.
struct ExpectedPeer {
    pid_t pid = 0;
    uid_t uid = 0;
};

// Sends one request and waits up to timeoutMs for the answer. While waiting it calls `serve`
// whenever serveFd (this process's own incoming descriptor; -1 for none) is readable, so two
// processes sending to each other never deadlock. nullopt when the peer is missing, not who we
// expected, refuses, or does not answer in time.
KORVEL_WINSYS_EXPORT std::optional<LRESULT> ipcRequest(const std::string& socketPath,
                                                       const ExpectedPeer& peer, const Request& request,
                                                       int timeoutMs, int serveFd,
                                                       const std::function<void()>& serve);

}  // namespace korvel::winsys::detail
