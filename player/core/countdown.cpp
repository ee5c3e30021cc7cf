#include "player/core/countdown.h"

#include <utility>

namespace korvel::core {

namespace {
// Often enough that the shown second is never more than a fifth of a second late.
constexpr int kTickMs = 200;
}  // namespace

Countdown::Countdown(sys::Clock& clock, std::function<void()> changed) : clock_(clock), changed_(std::move(changed)) {}

Countdown::~Countdown() {
    if (timer_) clock_.stopTimer(timer_);
}

void Countdown::start(int seconds, std::function<void()> done) {
    if (running()) return;
    done_ = std::move(done);
    deadlineMs_ = clock_.nowMs() + static_cast<std::int64_t>(seconds) * 1000;
    secondsLeft_ = seconds;
    timer_ = clock_.startTimer(kTickMs, [this] { tick(); });
    if (changed_) changed_();
    if (seconds <= 0) now();
}

void Countdown::tick() {
    const std::int64_t leftMs = deadlineMs_ - clock_.nowMs();
    if (leftMs <= 0) return now();
    const int seconds = static_cast<int>((leftMs + 999) / 1000);
    if (seconds == secondsLeft_) return;
    secondsLeft_ = seconds;
    if (changed_) changed_();
}

void Countdown::stop() {
    if (timer_) clock_.stopTimer(timer_);
    timer_ = 0;
    secondsLeft_ = 0;
}

void Countdown::cancel() {
    if (!running()) return;
    stop();
    done_ = nullptr;
    if (changed_) changed_();
}

void Countdown::now() {
    if (!running()) return;
    stop();
    // Taken out first: whatever done does (even starting another count) runs it only once.
    const std::function<void()> done = std::exchange(done_, nullptr);
    if (changed_) changed_();
    if (done) done();
}

std::string CountdownText(int action, int seconds) {
    const std::string what = action == 2 ? "restart" : "shut down";
    return "The computer will " + what + " in " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
}

}  // namespace korvel::core
