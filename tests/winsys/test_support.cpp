/*
 * Gives the winsys tests timers that tick only on demand and a real second process to talk to. The
 * fake driver keeps each callback in a map under a growing id, so firing is a lookup and a call.
 * The peer is spawned with its stdin and stdout on pipes and must first print a line that lists
 * its windows. After that, text goes both ways line by line, and bytes read beyond a line end wait
 * in a buffer for the next read.
 */
#include "tests/winsys/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace winsys_test {

int FakeTimerDriver::start(int periodMs, std::function<void()> onTick) {
    // A refusal uses up no id; 0 is free to mean failure because ids start at 1.
    if (refuse) return 0;
    int id = nextId_++;
    running[id] = Timer{periodMs, std::move(onTick)};
    return id;
}

void FakeTimerDriver::stop(int driverId) {
    // Only an id that was still running is recorded, so a second stop adds nothing.
    if (running.erase(driverId)) stopped.push_back(driverId);
}

bool FakeTimerDriver::fire(int driverId) {
    auto it = running.find(driverId);
    if (it == running.end()) return false;
    auto tick = it->second.onTick;  // a copy: the tick may stop its own timer
    tick();
    return true;
}

void FakeTimerDriver::fireAll() {
    // A tick may start or stop timers, which would upset a walk over the map itself. A timer
    // stopped by an earlier tick is skipped, because fire no longer finds it.
    std::vector<int> ids;
    for (auto& [id, t] : running) ids.push_back(id);
    for (int id : ids) fire(id);
}

int FakeTimerDriver::only() const { return running.size() == 1 ? running.begin()->first : 0; }

Peer::Peer(const std::string& folder, const std::vector<std::string>& options) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args{WINSYS_PEER, folder};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, WINSYS_PEER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept out[1] open, its reads would never see the end of output after the peer
    // dies.
    close(in[0]);
    close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start winsys_peer");
    std::istringstream first(readLine());
    std::string word;
    first >> word;
    if (word != "windows") throw std::runtime_error("winsys_peer did not start");
    for (long h; first >> h;) windows_.push_back(korvel::winsys::HWND(h));
}

Peer::~Peer() {
    kill();
    close(toPeer_);
    close(fromPeer_);
}

void Peer::command(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(toPeer_, text.data(), text.size());
}

std::string Peer::readLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (auto eol = buffered_.find('\n'); eol != std::string::npos) {
            std::string line = buffered_.substr(0, eol);
            buffered_.erase(0, eol + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fromPeer_, POLLIN, 0};
        // A time-out or an interrupted poll goes round again, and the deadline check above
        // decides.
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fromPeer_, buf, sizeof buf);
        if (n <= 0) return {};
        buffered_.append(buf, std::size_t(n));
    }
}

void Peer::kill() {
    // The destructor calls this again after an explicit kill, and signalling pid -1 would reach
    // every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace winsys_test
