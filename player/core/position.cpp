/*
 * Follows the playing entry on a timer and carries out seeking, rewinding and speed changes on the
 * engine. While there is work, Tick polls the engine every 500 ms, updates progress and labels
 * through the events, reports a reached end to the transport and then calls onEnded_. A second,
 * faster timer drives rewinding while its button is held. The polling timer runs only after
 * StartTimer, and followPlaybackState then starts or stops it by the transport's state. The engine
 * is fetched anew for each action and may be null.
 */
#include "player/core/position.h"

#include "player/core/position_rules.h"

#include <cmath>

namespace korvel::core {

namespace {
constexpr int kPositionTimerMs = 500;
constexpr int kRewindTimerMs = 10;

// NaN, infinite and negative values become 0, so timeMs and lengthMs give callers a finite number.
double finiteOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }
}  // namespace

Position::Position(Transport& transport, sys::Clock& clock, CommandStates& commands, PlayerEvents& events,
                   std::function<void()> onEnded)
    : transport_(transport),
      clock_(clock),
      commands_(commands),
      events_(events),
      onEnded_(std::move(onEnded)),
      timeLabel_(TimeLabel(0, 0)) {
    events_.subscribe(*this);
}

// The timer callbacks hold this, so both timers must stop before the object goes; 0 means no timer
// is running.
Position::~Position() {
    events_.unsubscribe(*this);
    if (tmrMovie_) clock_.stopTimer(tmrMovie_);
    if (tmrRewind_) clock_.stopTimer(tmrRewind_);
}

void Position::StartTimer() {
    timerStarted_ = true;
    followPlaybackState();
}

void Position::followPlaybackState() {
    if (!timerStarted_) return;
    // A tick has work while an entry plays, and once it has ended until the end-of-item step
    // moved on; paused or stopped it only wakes the process.
    const bool work = transport_.IsPlaying() || (!transport_.IsPaused() && !transport_.IsStopped());
    // The handle doubles as the running flag, so repeated calls neither start a second timer nor
    // stop one twice.
    if (work && !tmrMovie_) {
        tmrMovie_ = clock_.startTimer(kPositionTimerMs, [this] { Tick(); });
    } else if (!work && tmrMovie_) {
        clock_.stopTimer(tmrMovie_);
        tmrMovie_ = 0;
    }
}

double Position::timeMs() const {
    const auto* engine = transport_.VLCPlayer();
    return engine ? finiteOrZero(engine->inputTime()) : 0.0;
}

double Position::lengthMs() const {
    const auto* engine = transport_.VLCPlayer();
    return engine ? finiteOrZero(engine->inputLength()) : 0.0;
}

void Position::Tick() {
    engine::EngineControl* engine = transport_.VLCPlayer();
    if (!engine) return;
    if (transport_.IsPlaying()) {
        // The comparison relies on the order of EngineState: states before Playing show the
        // loading label, and later ones hide it.
        const engine::EngineState state = engine->inputState();
        if (state < engine::EngineState::Playing) setRateLabel("Loading...", true);
        else setRateLabel("", false);
        const double position = engine->inputPosition();
        // A position of 0 or less leaves the bar where it stands.
        if (position > 0) SetProgress(ProgressPercent(position));
        const double time = engine->inputTime();
        const double length = engine->inputLength();
        setTimeLabel(TimeLabel(time, length));
        // The engine may stop reporting time a little before the length; its own ended or
        // error state ends the entry too, so the playlist never stalls.
        if (ReachedEnd(time, length) || state == engine::EngineState::Ended || state == engine::EngineState::Error)
            transport_.EntryEnded();
    }
    // The state is asked again because EntryEnded may have just changed it; the end can then be
    // handled in the same tick.
    if (!transport_.IsPlaying() && !transport_.IsPaused() && !transport_.IsStopped() && onEnded_) onEnded_();
}

void Position::SetProgress(int percent) {
    events_.update(progress_, percent / 100.0, &PlayerListener::progressChanged);
}

void Position::setTimeLabel(const std::string& text) {
    events_.update(timeLabel_, text, &PlayerListener::progressChanged);
}

void Position::ResetProgress() {
    SetProgress(0);
    setTimeLabel(TimeLabel(0, 0));
}

// Moves the bar and announces it before the engine seeks, without waiting for the next tick. The
// cast keeps the fraction: x 50 on a bar of 200 gives 0.25, not 0.
void Position::ProgressLeftButton(int x, int barWidth) {
    if (!transport_.IsPlaying()) return;
    const auto fraction = SeekFraction(x, barWidth);
    if (!fraction) return;
    progress_ = static_cast<double>(x) / barWidth;
    events_.announce(&PlayerListener::progressChanged);
    if (auto* engine = transport_.VLCPlayer()) engine->setInputPosition(*fraction);
    events_.announce(&PlayerListener::positionJumped, *fraction * lengthMs());
}

// Here x only decides whether the click counts; the target comes from progress_. With progress
// 0.377 and a width of 200, floor(75.4) / 200 seeks to 0.375.
void Position::ProgressOtherButton(int x, int barWidth) {
    if (!transport_.IsPlaying()) return;
    if (!SeekFraction(x, barWidth)) return;
    // Seeks again to where the bar already stands, to the pixel.
    const double fraction = std::floor(progress_ * barWidth) / barWidth;
    if (auto* engine = transport_.VLCPlayer()) engine->setInputPosition(fraction);
    events_.announce(&PlayerListener::positionJumped, fraction * lengthMs());
}

bool Position::SeekToTime(double timeMs) {
    const double length = lengthMs();
    auto* engine = transport_.VLCPlayer();
    // Written as !(timeMs >= 0) so that NaN is refused too, and a length of 0 is refused before
    // the division. 30000 of 120000 ms seeks to 0.25.
    if (!transport_.IsPlaying() || !engine || length <= 0 || !(timeMs >= 0) || timeMs > length) return false;
    engine->setInputPosition(timeMs / length);
    events_.announce(&PlayerListener::positionJumped, timeMs);
    return true;
}

void Position::setRate(double rate) { events_.update(rate_, rate, &PlayerListener::rateChanged); }

// Changes engine and remembered rate directly, without applyRate, so no rate caption appears.
void Position::cmdffMouseDown() {
    auto* engine = transport_.VLCPlayer();
    if (!engine || !transport_.IsPlaying()) return;
    engine->setInputRate(kFastForwardRate);
    setRate(kFastForwardRate);
}

void Position::cmdffMouseUp() {
    auto* engine = transport_.VLCPlayer();
    if (!engine || !transport_.IsPlaying()) return;
    engine->setInputRate(1.0);
    setRate(1.0);
}

void Position::RewindMouseDown() {
    if (!transport_.IsPlaying()) return;
    RewindDirection = -1;
    // A repeated press keeps the running timer; starting another would lose the handle needed to
    // stop the first.
    if (!tmrRewind_) tmrRewind_ = clock_.startTimer(kRewindTimerMs, [this] { RewindTick(); });
}

// Does not ask whether an entry plays, so the timer also stops when playback ended while the
// button was held.
void Position::RewindMouseUp() {
    if (tmrRewind_) clock_.stopTimer(tmrRewind_);
    tmrRewind_ = 0;
}

void Position::RewindTick() {
    if (auto* engine = transport_.VLCPlayer())
        engine->setInputPosition(engine->inputPosition() + RewindDirection * kRewindStep);
}

void Position::setRateLabel(const std::string& text, bool visible) {
    // Tick calls this twice a second, so an unchanged label is not announced again.
    if (text == rateLabel_ && visible == rateLabelVisible_) return;
    rateLabel_ = text;
    rateLabelVisible_ = visible;
    events_.announce(&PlayerListener::rateLabelChanged);
}

// Sends rate_ on, so setRate must come first. The caption is brief: the next Tick with the engine
// playing hides it.
void Position::applyRate() {
    if (auto* engine = transport_.VLCPlayer()) engine->setInputRate(rate_);
    setRateLabel(RateCaption(rate_), true);
}

void Position::IncreaseSpeed() {
    const auto faster = FasterRate(rate_);
    if (!faster || !transport_.IsPlaying()) return;
    setRate(*faster);
    applyRate();
    // After a step up there is room to slow down again, so that command comes back; at the fastest
    // rate this one is switched off. DecreaseSpeed mirrors this.
    commands_.setEnabled("DecreaseSpeed", true);
    if (rate_ >= kFastestRate) commands_.setEnabled("IncreaseSpeed", false);
}

void Position::DecreaseSpeed() {
    const auto slower = SlowerRate(rate_);
    if (!slower || !transport_.IsPlaying()) return;
    setRate(*slower);
    applyRate();
    commands_.setEnabled("IncreaseSpeed", true);
    if (rate_ <= kSlowestRate) commands_.setEnabled("DecreaseSpeed", false);
}

void Position::ResetSpeed() {
    if (!transport_.IsPlaying()) return;
    setRate(1.0);
    applyRate();
    // Either command may have been switched off at its end of the range, so both come back.
    commands_.setEnabled("IncreaseSpeed", true);
    commands_.setEnabled("DecreaseSpeed", true);
}

// Resets the remembered rate and tells listeners; the engine is not called here.
void Position::StartEntry() { setRate(1.0); }

}  // namespace korvel::core
