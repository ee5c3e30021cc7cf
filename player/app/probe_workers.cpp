#include "player/app/probe_workers.h"

#include "player/common/file_check.h"
#include "player/probe/media_probe.h"
#include "player/probe/probe_cache.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <exception>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcProbeWorkers, "korvel.adding")

namespace korvel::app {

namespace {
// The box entry pictures are fitted into: part of a cached answer's key.
const QSize kThumbnailBox(90, 72);

// Thrown from a runner's pump to end the tool of a cancelled job; no probe step catches it.
struct Cancelled {};
}  // namespace

// One worker's probe, made on first use in that worker's thread.
class WorkerProbe {
public:
    WorkerProbe(const std::string& programFolder, const common::NameMap& audio, const common::NameMap& video,
                const std::atomic<std::uint64_t>& generation)
        : generation_(generation),
          probe_(programFolder, messages_, audio, video, [this] {
              if (generation_.load() != jobGeneration) throw Cancelled{};
          }) {}

    std::uint64_t jobGeneration = 0;
    common::RecordedMessages& messages() { return messages_; }
    probe::MediaProbe& probe() { return probe_; }

private:
    const std::atomic<std::uint64_t>& generation_;
    common::RecordedMessages messages_;
    probe::MediaProbe probe_;
};

ProbeWorkers::ProbeWorkers(std::string programFolder, const common::NameMap& audioNames,
                           const common::NameMap& videoNames, probe::ProbeCache* cache, int workers)
    : programFolder_(std::move(programFolder)),
      audioNames_(audioNames),
      videoNames_(videoNames),
      cache_(cache),
      maxWorkers_(workers > 0 ? static_cast<std::size_t>(workers)
                              : std::max(1u, std::thread::hardware_concurrency())) {}

ProbeWorkers::~ProbeWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    ++generation_;
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ProbeWorkers::Start(const std::string& path, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, std::move(done), generation_.load()});
        // A worker more while the waiting ones are fewer than the jobs, up to the limit.
        if (jobs_.size() > idle_ && threads_.size() < maxWorkers_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void ProbeWorkers::CancelAll() {
    std::lock_guard lock(mutex_);
    ++generation_;
    jobs_.clear();
}

void ProbeWorkers::work() {
    std::optional<WorkerProbe> probe;
    std::string setupError;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto outcome = std::make_shared<core::ProbeOutcome>();
        try {
            if (!probe && setupError.empty()) probe.emplace(programFolder_, audioNames_, videoNames_, generation_);
        } catch (const std::exception& error) {
            setupError = error.what();  // no work folder: every file of this run is refused alike
            qCWarning(lcProbeWorkers).noquote() << "cannot probe:" << error.what();
        }
        if (probe) {
            probe->jobGeneration = job.generation;
            try {
                *outcome = this->probe(*probe, job.path);
            } catch (const Cancelled&) {
                continue;
            } catch (const std::exception& error) {
                outcome->reason = error.what();
            }
        } else {
            outcome->reason = setupError;
        }
        if (generation_.load() != job.generation) continue;
        const std::uint64_t generation = job.generation;
        auto done = std::make_shared<Done>(std::move(job.done));
        QMetaObject::invokeMethod(
            this,
            [this, generation, done, outcome] {
                if (generation_.load() == generation) (*done)(std::move(*outcome));
            },
            Qt::QueuedConnection);
    }
}

core::ProbeOutcome ProbeWorkers::probe(WorkerProbe& worker, const std::string& path) {
    worker.messages().shown.clear();
    core::ProbeOutcome outcome;
    // A file gone since it was chosen (a recently played one, say) is not a corrupted file, and a
    // FIFO or a device would hold the tool until its time limit: each is refused in its own words.
    if (const auto refusal = common::NotARegularFile(path)) {
        outcome.reason = *refusal + ".";
        return outcome;
    }
    const probe::ProbeContext& ctx = worker.probe().context();
    const auto stamp = probe::ProbeCache::StampOf(path);
    if (cache_ && stamp) {
        if (auto hit = cache_->Find(path, kThumbnailBox)) {
            // The stock audio picture is not kept in the cache, only a grabbed or attached one.
            return {true, std::move(hit->report), hit->picture.isNull() ? ctx.defaultAudioPicture : hit->picture, {}, {}};
        }
    }
    probe::clsSource source;
    outcome.ok = worker.probe().GetVideoInformation(path, source);
    if (outcome.ok) {
        outcome.report = ctx.streamReport;
        outcome.picture = ctx.entryPicture;
    } else {
        outcome.reason = ctx.failureReason;
    }
    outcome.notes = std::move(worker.messages().shown);
    // Only a clean answer is kept: a file with messages shows them again next time.
    if (cache_ && stamp && outcome.ok && outcome.notes.empty()) {
        const bool audioStock = outcome.picture.cacheKey() == ctx.defaultAudioPicture.cacheKey();
        cache_->Store(path, kThumbnailBox, {outcome.report, audioStock ? QImage() : outcome.picture}, *stamp);
    }
    return outcome;
}

}  // namespace korvel::app
