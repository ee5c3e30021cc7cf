/*
 * Builds a throwaway folder tree with a copy of the program in it, and runs child processes there
 * with an environment that points HOME and the XDG folders into that tree. Starting a process
 * opens its log first and files it under the pid afterwards, so log lookups and the wait for
 * startup need only the pid. The started and reaped pid lists are shared state: whichever method
 * collects an exit status records it, and the destructor kills what is left. The timed waits all
 * go through one polling loop.
 */
#include "player_process.h"

#include "tests/support/temp_folder.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvel::test {

namespace fs = std::filesystem;

PlayerSandbox::PlayerSandbox() {
    for (const char* dir : {"program", "home", "home/.config", "home/.local/share", "run", "logs"})
        fs::create_directories(root_ / dir);
    // The XDG base directory rules want the runtime folder accessible to its owner alone, whatever
    // the umask gave it.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(KORVEL_PLAYER_BINARY, programFolder() / "korvel");
    // The player finds its shared libraries beside itself, as in the build and when installed.
    for (const auto& entry : fs::directory_iterator(fs::path(KORVEL_PLAYER_BINARY).parent_path()))
        if (entry.path().filename().string().find(".so") != std::string::npos)
            fs::copy_file(entry.path(), programFolder() / entry.path().filename());
    // And its skin, where the build made one.
    if (const fs::path images = fs::path(KORVEL_PLAYER_BINARY).parent_path() / "images"; fs::is_directory(images))
        fs::copy(images, programFolder() / "images", fs::copy_options::recursive);
}

PlayerSandbox::~PlayerSandbox() {
    // A reaped pid may already belong to an unrelated process, so it must not be signalled.
    // Waiting after the kill makes sure the player is gone before its folder is removed.
    for (pid_t pid : started_) {
        if (std::find(reaped_.begin(), reaped_.end(), pid) != reaped_.end()) continue;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

fs::path PlayerSandbox::instanceRecords() const { return home() / ".config/korvel/Lindqvar Korvel.ini"; }

pid_t PlayerSandbox::start(const std::vector<std::string>& args, const std::filesystem::path& workingFolder) {
    std::vector<std::string> argv = {(program.empty() ? programFolder() / "korvel" : program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return startProgram(argv, workingFolder);
}

pid_t PlayerSandbox::startProgram(const std::vector<std::string>& command, const std::filesystem::path& workingFolder) {
    // The first entry of a name wins, so the extra ones go first.
    std::vector<std::string> env = extraEnvironment;
    env.insert(env.end(), {
        "HOME=" + home().string(),
        "XDG_CONFIG_HOME=" + (home() / ".config").string(),
        "XDG_DATA_HOME=" + (home() / ".local/share").string(),
        "XDG_CACHE_HOME=" + (home() / ".cache").string(),
        "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
        "QT_QPA_PLATFORM=offscreen",
        "QT_LOGGING_RULES=korvel.*=true",
        "PATH=/usr/bin:/bin",
    });
    // Runs after the merge, so it drops a name from both sources: "QT_QPA_PLATFORM=offscreen" is
    // compared as "QT_QPA_PLATFORM".
    std::erase_if(env, [&](const std::string& entry) {
        return std::find(unsetEnvironment.begin(), unsetEnvironment.end(), entry.substr(0, entry.find('='))) !=
               unsetEnvironment.end();
    });
    std::vector<std::string> argv = command;
    // These point into the strings of argv and env, so neither vector may change before the spawn.
    std::vector<char*> argvPtrs, envPtrs;
    for (auto& a : argv) argvPtrs.push_back(a.data());
    for (auto& e : env) envPtrs.push_back(e.data());
    argvPtrs.push_back(nullptr);
    envPtrs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pid is not known until the spawn returns, so the log starts out as "0", "1" and so on.
    // The child's open descriptor follows the later rename.
    const std::string logPath = (root_ / "logs" / std::to_string(started_.size())).string();
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argvPtrs[0], &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // Log files are named by start order; remember which pid had which.
    fs::rename(logPath, root_ / "logs" / std::to_string(pid));
    started_.push_back(pid);
    return pid;
}

std::string PlayerSandbox::log(pid_t pid) const { return ReadBytes(root_ / "logs" / std::to_string(pid)); }

std::optional<int> PlayerSandbox::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    std::optional<int> status;
    waitFor(
        [&] {
            int raw = 0;
            // WNOHANG gives 0 while the child runs. An exit status can be collected only once,
            // which is why it is recorded as reaped.
            if (::waitpid(pid, &raw, WNOHANG) != pid) return false;
            reaped_.push_back(pid);
            // Death by signal is reported as a shell does: SIGKILL, 9, gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        },
        timeout);
    return status;
}

bool PlayerSandbox::running(pid_t pid) {
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid) {
        reaped_.push_back(pid);
        return false;
    }
    return std::find(reaped_.begin(), reaped_.end(), pid) == reaped_.end();
}

bool PlayerSandbox::waitUntilRunningPlayer(pid_t pid, std::chrono::milliseconds timeout) {
    return waitFor([&] { return log(pid).find("korvel.startup: running") != std::string::npos; }, timeout);
}

// The condition is tested before the clock, so even a zero timeout tries it once.
bool PlayerSandbox::waitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace korvel::test
