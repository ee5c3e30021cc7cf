#pragma once
// Runs the real player as a child process in a sandbox of its own: a private program folder
// holding a copy of the program and its shared libraries, and HOME, XDG and runtime folders under
// a temporary folder, on Qt's offscreen platform.

#include "tests/support/temp_folder.h"

#include <chrono>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvel::test {

class PlayerSandbox {
public:
    PlayerSandbox();
    ~PlayerSandbox();  // ends the players it started that still run, then removes its folder

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path programFolder() const { return root_ / "program"; }
    std::filesystem::path configFile() const { return programFolder() / "Config.cfg"; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path instanceRecords() const;

    // Environment entries ("NAME=value") that take precedence over the sandbox's own.
    std::vector<std::string> extraEnvironment;
    // Names left out of the environment, the sandbox's own included (as a desktop session that
    // does not set QT_QPA_PLATFORM).
    std::vector<std::string> unsetEnvironment;
    // The program start() runs; empty: the copy in programFolder().
    std::filesystem::path program;

    // Starts the player with these arguments in workingFolder (empty: the test's own folder); its
    // standard error goes to log(pid).
    pid_t start(const std::vector<std::string>& args = {}, const std::filesystem::path& workingFolder = {});
    // Starts any program (argv[0] a full path) with the sandbox's environment, as start does.
    pid_t startProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder = {});
    std::string log(pid_t pid) const;

    // The exit status once the process has ended, or nullopt when it still runs after timeout.
    std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout);
    bool running(pid_t pid);
    // Waits until the player wrote its single-instance records (it then runs its event loop).
    bool waitUntilRunningPlayer(pid_t pid, std::chrono::milliseconds timeout);
    // Polls cond every 20 ms until it holds or the timeout passes.
    static bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout);

private:
    TempFolder folder_;  // removed after the players are gone
    std::filesystem::path root_ = folder_.path();
    std::vector<pid_t> started_;
    std::vector<pid_t> reaped_;
};

}  // namespace korvel::test
