#include "platform/system/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace korvel::sys {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kChunkBytes = 4096;
// Reads per wake-up before the deadline and the pump get their turn, so a child that writes
// without pause cannot starve the user interface.
constexpr int kReadsPerTurn = 16;
// Only on kernels without pidfd (before 5.3): how often the child's state is looked at.
constexpr int kFallbackStepMs = 2;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        // close() is not retried on EINTR: on Linux the descriptor is gone either way.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The started child. Until it is collected, the destructor ends its process group and collects
// it, so no path out of the runner (a throwing callback included) leaves a zombie or a runaway.
class Child {
public:
    Child(pid_t pid, Fd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
    Child(Child&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)),
          pidfd_(std::move(other.pidfd_)),
          collected_(other.collected_),
          status_(other.status_),
          statusKnown_(other.statusKnown_) {}
    Child& operator=(Child&&) = delete;
    ~Child() {
        if (pid_ > 0 && !collected_) {
            signalGroup(SIGKILL);
            collect();
        }
    }

    int pidfd() const { return pidfd_.get(); }

    // The child leads its own process group (POSIX_SPAWN_SETPGROUP), so the group id is its pid.
    // Signals go out only while it is not collected: its zombie keeps the pid (and so the group
    // id) from being reused, so the signal can never reach a stranger.
    void signalGroup(int sig) {
        if (pid_ > 0 && !collected_) ::kill(-pid_, sig);
    }

    // Whether it has ended, without collecting it.
    bool hasEnded() {
        if (collected_) return true;
        if (pidfd_.valid()) {
            pollfd pfd{pidfd_.get(), POLLIN, 0};
            return ::poll(&pfd, 1, 0) > 0;
        }
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
            if (errno != EINTR) return true;  // ECHILD: collected behind our back (SIGCHLD ignored)
        }
        return info.si_pid != 0;
    }

    void collect() {
        if (collected_ || pid_ <= 0) return;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        statusKnown_ = r == pid_;  // ECHILD when SIGCHLD is ignored: the kernel collected it
        status_ = status;
        collected_ = true;
    }

    void fill(ProcessResult& result) const {
        if (!statusKnown_) return;
        if (WIFEXITED(status_)) {
            result.exited = true;
            result.exitCode = WEXITSTATUS(status_);
        } else if (WIFSIGNALED(status_)) {
            result.termSignal = WTERMSIG(status_);
        }
    }

private:
    pid_t pid_;
    Fd pidfd_;
    bool collected_ = false;
    int status_ = 0;
    bool statusKnown_ = false;
};

enum class ReadState { Empty, Closed, MoreWaiting };

// Reads up to `reads` chunks from the pipe; hands them on when deliver. The pipe is closed when
// every writer has closed it (or a read fails, which ends the reading the same way).
ReadState ReadChunks(Fd& pipe, int reads, bool deliver, const ProcessRequest& request) {
    char buffer[kChunkBytes];
    for (int i = 0; i < reads; ++i) {
        if (!pipe.valid()) return ReadState::Closed;
        const ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
        if (n > 0) {
            if (deliver && request.onOutput)
                request.onOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            --i;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadState::Empty;
        pipe.reset();
        return ReadState::Closed;
    }
    return pipe.valid() ? ReadState::MoreWaiting : ReadState::Closed;
}

int MillisecondsUntil(SteadyClock::time_point until, SteadyClock::time_point now) {
    if (until <= now) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, 60'000));
}

// The wait: reads output as it comes, pumps on its rhythm, and ends the child at the time limit.
void WaitForChild(Child& child, Fd& pipe, const ProcessRequest& request,
                  SteadyClock::time_point start, ProcessResult& result) {
    std::optional<SteadyClock::time_point> deadline;
    if (request.timeoutMs > 0) deadline = start + std::chrono::milliseconds(request.timeoutMs);
    const auto pumpInterval = std::chrono::milliseconds(std::max(1, request.pumpIntervalMs));
    auto nextPump = start + pumpInterval;
    const auto pumpIfDue = [&] {
        if (!request.pump) return;
        const auto now = SteadyClock::now();
        if (now < nextPump) return;
        request.pump();
        nextPump = SteadyClock::now() + pumpInterval;
    };

    bool ended = false;
    while (!ended) {
        const auto now = SteadyClock::now();
        if (deadline && now >= *deadline) break;

        pollfd fds[2];
        nfds_t count = 0;
        int pipeIndex = -1, childIndex = -1;
        if (pipe.valid()) {
            fds[count] = {pipe.get(), POLLIN, 0};
            pipeIndex = static_cast<int>(count++);
        }
        if (child.pidfd() >= 0) {
            fds[count] = {child.pidfd(), POLLIN, 0};
            childIndex = static_cast<int>(count++);
        }
        int waitMs = -1;
        if (deadline) waitMs = MillisecondsUntil(*deadline, now);
        if (request.pump) {
            const int toPump = MillisecondsUntil(nextPump, now);
            waitMs = waitMs < 0 ? toPump : std::min(waitMs, toPump);
        }
        if (childIndex < 0) waitMs = waitMs < 0 ? kFallbackStepMs : std::min(waitMs, kFallbackStepMs);

        const int ready = ::poll(fds, count, waitMs);
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
        if (ready > 0 && pipeIndex >= 0 && fds[pipeIndex].revents != 0)
            ReadChunks(pipe, kReadsPerTurn, true, request);
        if (childIndex >= 0)
            ended = ready > 0 && fds[childIndex].revents != 0;
        else
            ended = child.hasEnded();
        if (!ended) pumpIfDue();
    }

    if (ended) {
        child.collect();
        // Everything the child wrote is in the pipe by now. Read until it is empty (not until its
        // end: something the child left running may still hold the write end open).
        while (ReadChunks(pipe, kReadsPerTurn, true, request) == ReadState::MoreWaiting) {
            pumpIfDue();
            if (deadline && SteadyClock::now() >= *deadline) break;  // a flood from a left-over
        }
        pipe.reset();
    } else {
        result.timedOut = true;
        child.signalGroup(SIGTERM);
        const auto graceEnd = SteadyClock::now() + std::chrono::milliseconds(std::max(0, request.killGraceMs));
        // Keep the pipe empty meanwhile, so a child that writes while it shuts down is not stuck.
        while (!child.hasEnded()) {
            const auto now = SteadyClock::now();
            if (now >= graceEnd) break;
            pollfd fds[2];
            nfds_t count = 0;
            if (pipe.valid()) fds[count++] = {pipe.get(), POLLIN, 0};
            if (child.pidfd() >= 0) fds[count++] = {child.pidfd(), POLLIN, 0};
            int waitMs = MillisecondsUntil(graceEnd, now);
            if (request.pump) waitMs = std::min(waitMs, MillisecondsUntil(nextPump, now));
            if (child.pidfd() < 0) waitMs = std::min(waitMs, kFallbackStepMs);
            if (::poll(fds, count, waitMs) > 0 && pipe.valid() && fds[0].revents != 0)
                ReadChunks(pipe, kReadsPerTurn, false, request);
            pumpIfDue();
        }
        // Always, also when the leader went at SIGTERM: members of its group that ignore SIGTERM
        // go now, while the leader's zombie still holds the group id.
        child.signalGroup(SIGKILL);
        child.collect();
        pipe.reset();
    }
    child.fill(result);
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    bool actionsReady = false, attrReady = false;
    ~SpawnSetup() {
        if (actionsReady) posix_spawn_file_actions_destroy(&actions);
        if (attrReady) posix_spawnattr_destroy(&attr);
    }
};

// Prepares the child's descriptors, folder, process group and signals; returns 0 or an errno.
int Prepare(SpawnSetup& setup, const ProcessRequest& request, int outputFd) {
    int rc = posix_spawn_file_actions_init(&setup.actions);
    if (rc != 0) return rc;
    setup.actionsReady = true;
    auto* actions = &setup.actions;
    // The output first, then stdin: this order stays right even when the pipe's write end landed
    // on descriptor 0, 1 or 2 (a parent that runs with them closed).
    if (outputFd >= 0) {
        if ((rc = posix_spawn_file_actions_adddup2(actions, outputFd, 1)) != 0) return rc;
        if ((rc = posix_spawn_file_actions_adddup2(actions, outputFd, 2)) != 0) return rc;
    } else {
        if ((rc = posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0)) != 0) return rc;
        if ((rc = posix_spawn_file_actions_adddup2(actions, 1, 2)) != 0) return rc;
    }
    if ((rc = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0)) != 0) return rc;
    // Everything else is closed in the child, also descriptors some library opened without
    // close-on-exec: the child inherits nothing but its three standard streams.
    if ((rc = posix_spawn_file_actions_addclosefrom_np(actions, 3)) != 0) return rc;
    if (!request.workingDirectory.empty() &&
        (rc = posix_spawn_file_actions_addchdir_np(actions, request.workingDirectory.c_str())) != 0)
        return rc;

    if ((rc = posix_spawnattr_init(&setup.attr)) != 0) return rc;
    setup.attrReady = true;
    // Its own process group, so the time limit ends the tool together with its helpers; an empty
    // signal mask and default dispositions, whatever the player blocks or ignores (SIGPIPE).
    sigset_t empty, all;
    sigemptyset(&empty);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if ((rc = posix_spawnattr_setpgroup(&setup.attr, 0)) != 0) return rc;
    if ((rc = posix_spawnattr_setsigmask(&setup.attr, &empty)) != 0) return rc;
    if ((rc = posix_spawnattr_setsigdefault(&setup.attr, &all)) != 0) return rc;
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return posix_spawnattr_setflags(&setup.attr, flags);
}

ProcessResult Failed(StartStep step, int error) {
    ProcessResult result;
    result.failedStep = step;
    result.startError = error;
    return result;
}

}  // namespace

ProcessResult RunProcess(const ProcessRequest& request) {
    if (request.argv.empty() || request.argv.front().empty())
        throw std::invalid_argument("RunProcess: no program");
    if (!request.wait && request.captureOutput)
        throw std::invalid_argument("RunProcess: output can only be read while waiting");

    Fd readEnd, writeEnd;
    if (request.captureOutput) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return Failed(StartStep::Pipe, errno);
        readEnd = Fd(fds[0]);
        writeEnd = Fd(fds[1]);
        const int flags = ::fcntl(readEnd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(readEnd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
            return Failed(StartStep::PipeState, errno);
    }

    SpawnSetup setup;
    if (const int rc = Prepare(setup, request, writeEnd.get()); rc != 0) return Failed(StartStep::Spawn, rc);

    std::vector<char*> argv;
    argv.reserve(request.argv.size() + 1);
    for (const std::string& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const auto start = SteadyClock::now();
    pid_t pid = -1;
    // glibc reports a failed exec (a missing program: ENOENT) and a failed chdir through the
    // return value; the child never runs then.
    const int rc = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
    if (rc != 0) return Failed(StartStep::Spawn, rc);
    // Ours is closed, so the pipe reports its end once the child (and what it started) closed it.
    writeEnd.reset();

    // The child is not collected before we say so, so its pid cannot be reused meanwhile.
    Child child(pid, Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))));
    ProcessResult result;
    result.started = true;
    if (request.onStarted) request.onStarted();

    if (!request.wait) {
        ProcessRequest limits;
        limits.timeoutMs = request.timeoutMs;
        limits.killGraceMs = request.killGraceMs;
        std::thread([child = std::move(child), limits, start]() mutable {
            Fd noPipe;
            ProcessResult ignored;
            WaitForChild(child, noPipe, limits, start, ignored);
        }).detach();
        return result;
    }

    WaitForChild(child, readEnd, request, start, result);
    return result;
}

}  // namespace korvel::sys
