#pragma once
// Shared pieces of the winsys tests: a fresh runtime folder, a hand-driven timer driver and a
// real second process (winsys_peer).

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/winsys/winsys.h"
#include "tests/support/temp_folder.h"

namespace winsys_test {

// The shared temporary folder, its path as text (the runtime folder winsys takes).
class TempFolder : public korvel::test::TempFolder {
public:
    std::string path() const { return korvel::test::TempFolder::path().string(); }
};

// Ticks only when a test says so.
class FakeTimerDriver final : public korvel::winsys::TimerDriver {
public:
    struct Timer {
        int periodMs;
        std::function<void()> onTick;
    };
    int start(int periodMs, std::function<void()> onTick) override;
    void stop(int driverId) override;

    bool fire(int driverId);  // one tick of one timer; false when it is not running
    void fireAll();           // one tick of every running timer, in start order
    int only() const;         // the id of the single running timer (0 when not exactly one)

    std::map<int, Timer> running;
    std::vector<int> stopped;
    bool refuse = false;

private:
    int nextId_ = 1;
};

// winsys_peer as a child process: commands on its stdin, answers read from its stdout.
class Peer {
public:
    Peer(const std::string& folder, const std::vector<std::string>& options = {});
    ~Peer();  // kills it when still running
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    pid_t pid() const { return pid_; }
    const std::vector<korvel::winsys::HWND>& windows() const { return windows_; }
    void command(const std::string& line);
    std::string readLine(int timeoutMs = 10000);  // "" on time-out or end of output
    std::string ask(const std::string& line) {
        command(line);
        return readLine();
    }
    void kill();  // SIGKILL by pid, then reaps it

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string buffered_;
    std::vector<korvel::winsys::HWND> windows_;
};

}  // namespace winsys_test
