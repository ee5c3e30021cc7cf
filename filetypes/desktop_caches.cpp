#include "filetypes/desktop_caches.h"

#include "platform/system/process_runner.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>

namespace korvel::filetypes {
namespace {

void runTool(const std::string& name, const std::filesystem::path& folder) {
    const QString tool = QStandardPaths::findExecutable(QString::fromStdString(name));
    if (tool.isEmpty()) return;
    sys::ProcessRequest request;
    request.argv = {tool.toStdString(), folder.string()};
    request.timeoutMs = 20000;
    try {
        (void)sys::RunProcess(request);
    } catch (...) {
        // A refresh that cannot run leaves the cache as it was.
    }
}

}  // namespace

DesktopCaches::~DesktopCaches() {
    if (!worker_.joinable()) {
        // Never started (a start that ended before its window showed): what was asked runs now.
        for (const auto& [tool, folder] : waiting_) runTool(tool, folder);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void DesktopCaches::refresh(const std::string& tool, const std::filesystem::path& folder) {
    if (run_ == Run::AtOnce) {
        runTool(tool, folder);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        Request request{tool, folder};
        if (std::find(waiting_.begin(), waiting_.end(), request) != waiting_.end()) return;
        waiting_.push_back(std::move(request));
    }
    changed_.notify_all();
}

void DesktopCaches::start() {
    if (run_ == Run::OnWorker && !worker_.joinable()) worker_ = std::thread([this] { work(); });
}

void DesktopCaches::wait() {
    start();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
}

void DesktopCaches::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
        // Closing, the worker still runs what waits: the caches are right at the end.
        if (waiting_.empty()) return;
        const Request request = waiting_.front();
        waiting_.erase(waiting_.begin());
        running_ = true;
        lock.unlock();
        runTool(request.first, request.second);
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace korvel::filetypes
