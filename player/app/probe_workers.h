#pragma once
// The player's prober: files are probed (and their pictures grabbed) on a few worker threads at
// once, each with a media probe of its own (its own work folder, tool runner and messages), and
// the answers are handed back on the thread that owns this object, through its event loop.

#include "player/common/name_map.h"
#include "player/core/media_prober.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvel::probe {
class ProbeCache;
}

namespace korvel::app {

// Workers at once; 0 = one per processor.
inline constexpr int kProbeWorkers = 0;

class ProbeWorkers : public QObject, public core::MediaProber {
public:
    // cache: where answers of earlier runs are kept (may be null).
    ProbeWorkers(std::string programFolder, const common::NameMap& audioNames, const common::NameMap& videoNames,
                 probe::ProbeCache* cache, int workers = kProbeWorkers);
    // Ends the running tools and waits for the workers.
    ~ProbeWorkers() override;

    void Start(const std::string& path, Done done) override;
    void CancelAll() override;

private:
    struct Job {
        std::string path;
        Done done;
        std::uint64_t generation;
    };
    void work();
    core::ProbeOutcome probe(class WorkerProbe& probe, const std::string& path);

    const std::string programFolder_;
    const common::NameMap& audioNames_;
    const common::NameMap& videoNames_;
    probe::ProbeCache* const cache_;
    const std::size_t maxWorkers_;
    // Bumped by CancelAll: jobs and answers of an older generation are dropped, and a tool that
    // runs for one is ended at its runner's next look.
    std::atomic<std::uint64_t> generation_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace korvel::app
