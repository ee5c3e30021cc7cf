#pragma once
// The desktop's caches of MIME types (update-mime-database) and of applications
// (update-desktop-database), refreshed after the files they index changed. By default a refresh
// runs at once, in the caller's thread: the association program ends right after. The player
// hands refreshes to a worker thread instead, started once its window shows, so that neither its
// first window nor the Options dialog waits for the tools; whatever was asked has run (or met
// its time limit) before the object goes, so the caches are right when the process ends.
//
// A tool that is not installed, or fails, leaves its cache as it was: the files are right, and
// the desktop reads them again at its next refresh.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvel::filetypes {

class DesktopCaches {
public:
    enum class Run { AtOnce, OnWorker };
    explicit DesktopCaches(Run run = Run::AtOnce) : run_(run) {}
    ~DesktopCaches();
    DesktopCaches(const DesktopCaches&) = delete;
    DesktopCaches& operator=(const DesktopCaches&) = delete;

    // Runs `tool` (looked up on PATH) on `folder`. On the worker, a refresh already waiting for
    // the same tool and folder is not asked twice.
    void refresh(const std::string& tool, const std::filesystem::path& folder);
    // OnWorker: starts the worker; refreshes asked before wait for it.
    void start();
    // Returns once every refresh asked before has run (OnWorker: starting the worker first).
    void wait();

private:
    using Request = std::pair<std::string, std::filesystem::path>;
    void work();

    const Run run_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> waiting_;
    bool running_ = false;  // the worker is running a request
    bool closing_ = false;
    std::thread worker_;
};

}  // namespace korvel::filetypes
