#pragma once
// The player's frame previewer: the progress bar's preview frames are grabbed with ffmpeg on a
// few worker threads of their own (each with the probe's setup: a private work folder and the
// tool runner), kept in a bounded cache per file, and handed back on the thread that owns this
// object. Only the newest request waits: a newer one takes its place, so a pointer sweeping
// over the bar never queues up grabs. A grab already running finishes into the cache.

#include "player/common/name_map.h"
#include "player/core/frame_previewer.h"
#include "player/probe/preview_frames.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::app {

class PreviewWorkers : public QObject, public core::FramePreviewer {
public:
    PreviewWorkers(std::string programFolder, const common::NameMap& audioNames, const common::NameMap& videoNames,
                   int workers = 2, std::size_t cacheBytes = 24u << 20);
    // Ends the running grabs and waits for the workers.
    ~PreviewWorkers() override;

    void Request(const std::string& path, long long timeMs, Done done) override;
    void Cancel() override;

    const probe::PreviewCache& cache() const { return cache_; }
    // A grab that has not finished by then is ended.
    static constexpr int kGrabTimeoutMs = 10000;

private:
    struct Job {
        std::string path;
        long long timeMs = 0;
        Done done;
        std::uint64_t number = 0;
    };
    void work();
    QImage frameOf(class PreviewProbe& probe, const Job& job);
    void answer(const Job& job, QImage picture);

    const std::string programFolder_;
    const common::NameMap& audioNames_;
    const common::NameMap& videoNames_;
    const std::size_t maxWorkers_;
    probe::PreviewCache cache_;
    // The number of the newest request: answers to older ones are not handed back.
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> waiting_;
    std::size_t idle_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace korvel::app
