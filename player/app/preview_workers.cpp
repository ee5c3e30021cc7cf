/*
 * Grabs preview frames on worker threads that share a single waiting slot and a cache. Request
 * fills the slot and may start a thread; work takes the job, frameOf finds or grabs the picture,
 * and answer posts it to the owner's event loop. The mutex guards the slot, the idle count and the
 * wait, while the atomic newest_ and stopping_ are also read without it. Each request takes a new
 * number, by which late answers are recognised and dropped.
 */
#include "player/app/preview_workers.h"

#include "player/common/file_check.h"
#include "player/common/message_port.h"
#include "player/probe/media_probe.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <exception>
#include <filesystem>
#include <memory>

Q_LOGGING_CATEGORY(lcPreview, "korvel.preview")

namespace korvel::app {

namespace {
// Thrown from a runner's pump to end a grab when the previewer goes; no step catches it.
struct Stopping {};
}  // namespace

// One worker's tools, made on first use in that worker's thread.
class PreviewProbe {
public:
    PreviewProbe(const std::string& programFolder, const common::NameMap& audio, const common::NameMap& video,
                 const std::atomic<bool>& stopping)
        : probe_(programFolder, messages_, audio, video, [&stopping] {
              // Throwing from the pump unwinds through the running grab to work, which then ends
              // its thread.
              if (stopping.load()) throw Stopping{};
          }) {}
    probe::ProbeContext& context() { return probe_.context(); }

private:
    // Declared before probe_, which is given it on construction: members are built in this order
    // and destroyed in reverse.
    common::RecordedMessages messages_;
    probe::MediaProbe probe_;
};

PreviewWorkers::PreviewWorkers(std::string programFolder, const common::NameMap& audioNames,
                               const common::NameMap& videoNames, int workers, std::size_t cacheBytes)
    : programFolder_(std::move(programFolder)),
      audioNames_(audioNames),
      videoNames_(videoNames),
      maxWorkers_(static_cast<std::size_t>(std::max(1, workers))),
      cache_(cacheBytes) {}

PreviewWorkers::~PreviewWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between checking its condition and going to sleep
        // cannot miss the wake-up. The joins then finish before the members the workers use are
        // destroyed.
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PreviewWorkers::Request(const std::string& path, long long timeMs, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = Job{path, timeMs, std::move(done), ++newest_};
        // Threads are started only when none is idle: with a limit of 2 and both grabbing, a third
        // request just waits in the slot, and a fourth replaces it.
        if (idle_ == 0 && threads_.size() < maxWorkers_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void PreviewWorkers::Cancel() {
    std::lock_guard lock(mutex_);
    // Makes the answer of a grab already running outdated, though its picture still reaches the
    // cache.
    ++newest_;
    waiting_.reset();
}

void PreviewWorkers::work() {
    std::optional<PreviewProbe> probe;
    bool setupFailed = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            --idle_;
            if (stopping_) return;
            // Taken out under the lock, so no two workers get the same job and the slot is free
            // for the next request during the grab.
            job = std::move(*waiting_);
            waiting_.reset();
        }
        try {
            if (!probe && !setupFailed) probe.emplace(programFolder_, audioNames_, videoNames_, stopping_);
        } catch (const std::exception& error) {
            setupFailed = true;  // no work folder: no pictures, the times are still shown
            qCWarning(lcPreview).noquote() << "no preview pictures:" << error.what();
        }
        QImage picture;
        try {
            if (probe) picture = frameOf(*probe, job);
        } catch (const Stopping&) {
            return;
        }
        // A null picture is answered as well, so a current request hears back even when there is
        // no frame.
        answer(job, std::move(picture));
    }
}

QImage PreviewWorkers::frameOf(PreviewProbe& probe, const Job& job) {
    // A FIFO or a device would hold ffmpeg until its time limit; a file gone has no frames.
    if (common::NotARegularFile(job.path)) return {};
    const auto stamp = probe::ProbeCache::StampOf(job.path);
    if (!stamp) return {};
    if (auto cached = cache_.Find(job.path, *stamp, job.timeMs)) return *cached;

    qCDebug(lcPreview).noquote() << "grabbing the frame at" << job.timeMs << "ms of" << QString::fromStdString(job.path);
    probe::ProbeContext& ctx = probe.context();
    const std::string& image = ctx.work.image;
    std::error_code ignored;
    // The worker reuses one image path, so without this a failed grab would load the previous
    // job's frame as its own.
    std::filesystem::remove(image, ignored);
    try {
        ctx.runner.RunShellCommand(probe::PreviewFrameCommand(ctx.ffmpeg, job.path, job.timeMs, image), true, true,
                                   kGrabTimeoutMs);
    } catch (const probe::ToolError& error) {
        qCDebug(lcPreview).noquote() << "no preview frame:" << error.what();
    }
    QImage picture(QString::fromStdString(image));
    std::filesystem::remove(image, ignored);
    if (!picture.isNull()) picture = picture.convertToFormat(QImage::Format_RGB32);
    // The result is stored under the stamp taken before the grab, and a null picture from a failed
    // grab is stored too.
    cache_.Store(job.path, *stamp, job.timeMs, picture);
    return picture;
}

void PreviewWorkers::answer(const Job& job, QImage picture) {
    // Checked here to spare a pointless post, and again on the owner's thread, since a Request or
    // Cancel may come while the call is queued: if job 5 is posted and request 6 arrives first, 5
    // is dropped.
    if (newest_.load() != job.number) return;
    auto done = std::make_shared<Done>(job.done);
    const std::uint64_t number = job.number;
    QMetaObject::invokeMethod(
        this,
        [this, number, done, picture = std::move(picture)]() mutable {
            if (newest_.load() == number) (*done)(std::move(picture));
        },
        Qt::QueuedConnection);
}

}  // namespace korvel::app
