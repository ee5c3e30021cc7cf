#include "player/core/position.h"

#include "player/core/position_rules.h"

namespace korvel::core {

namespace {
constexpr int kPositionTimerMs = 500;
constexpr int kRewindTimerMs = 10;
}  // namespace

Position::Position(Transport& transport, MainView& view, sys::Clock& clock, std::function<void()> onEnded)
    : transport_(transport), view_(view), clock_(clock), onEnded_(std::move(onEnded)) {}

Position::~Position() {
    if (tmrMovie_) clock_.stopTimer(tmrMovie_);
    if (tmrRewind_) clock_.stopTimer(tmrRewind_);
}

void Position::StartTimer() {
    if (!tmrMovie_) tmrMovie_ = clock_.startTimer(kPositionTimerMs, [this] { Tick(); });
}

void Position::Tick() {
    engine::EngineControl* engine = transport_.VLCPlayer();
    if (!engine) return;
    if (transport_.IsPlaying) {
        const engine::EngineState state = engine->inputState();
        if (state < engine::EngineState::Playing) view_.setRateLabel("Loading...", true);
        else view_.setRateLabel("", false);
        const double position = engine->inputPosition();
        if (position > 0) SetProgress(ProgressPercent(position));
        const double time = engine->inputTime();
        const double length = engine->inputLength();
        view_.setTimeLabel(TimeLabel(time, length));
        // The engine may stop reporting time a little before the length; its own ended or
        // error state ends the entry too, so the playlist never stalls.
        if (ReachedEnd(time, length) || state == engine::EngineState::Ended || state == engine::EngineState::Error)
            transport_.IsPlaying = false;
    }
    if (!transport_.IsPlaying && !transport_.IsPaused && !transport_.IsStopped && onEnded_) onEnded_();
}

void Position::SetProgress(int percent) {
    progressWidth_ = static_cast<int>(percent / 100.0 * view_.progressBarWidth());
    view_.setProgressWidth(progressWidth_);
}

void Position::ProgressLeftButton(int x) {
    if (!transport_.IsPlaying) return;
    const auto fraction = SeekFraction(x, view_.progressBarWidth());
    if (!fraction) return;
    progressWidth_ = x;
    view_.setProgressWidth(x);
    if (auto* engine = transport_.VLCPlayer()) engine->setInputPosition(*fraction);
}

void Position::ProgressOtherButton(int x) {
    if (!transport_.IsPlaying) return;
    const int width = view_.progressBarWidth();
    if (!SeekFraction(x, width)) return;
    // Seeks again to where the bar already stands.
    if (auto* engine = transport_.VLCPlayer()) engine->setInputPosition(static_cast<double>(progressWidth_) / width);
}

void Position::cmdffMouseDown() {
    if (auto* engine = transport_.VLCPlayer(); engine && transport_.IsPlaying) engine->setInputRate(kFastForwardRate);
}

void Position::cmdffMouseUp() {
    if (auto* engine = transport_.VLCPlayer(); engine && transport_.IsPlaying) engine->setInputRate(1.0);
}

void Position::RewindMouseDown() {
    if (!transport_.IsPlaying) return;
    RewindDirection = -1;
    if (!tmrRewind_) tmrRewind_ = clock_.startTimer(kRewindTimerMs, [this] { RewindTick(); });
}

void Position::RewindMouseUp() {
    if (tmrRewind_) clock_.stopTimer(tmrRewind_);
    tmrRewind_ = 0;
}

void Position::RewindTick() {
    if (auto* engine = transport_.VLCPlayer())
        engine->setInputPosition(engine->inputPosition() + RewindDirection * kRewindStep);
}

void Position::applyRate() {
    if (auto* engine = transport_.VLCPlayer()) engine->setInputRate(PlayRate);
    view_.setRateLabel(RateCaption(PlayRate), true);
}

void Position::IncreaseSpeed() {
    const auto faster = FasterRate(PlayRate);
    if (!faster) return;
    PlayRate = *faster;
    if (!transport_.IsPlaying) return;
    applyRate();
    view_.setMenuEnabled("DecreaseSpeed", true);
    if (PlayRate >= 16) view_.setMenuEnabled("IncreaseSpeed", false);
}

void Position::DecreaseSpeed() {
    const auto slower = SlowerRate(PlayRate);
    if (!slower) return;
    PlayRate = *slower;
    if (!transport_.IsPlaying) return;
    applyRate();
    view_.setMenuEnabled("IncreaseSpeed", true);
    if (PlayRate <= 0.125) view_.setMenuEnabled("DecreaseSpeed", false);
}

void Position::ResetSpeed() {
    if (!transport_.IsPlaying) return;
    PlayRate = 1.0;
    applyRate();
    view_.setMenuEnabled("IncreaseSpeed", true);
    view_.setMenuEnabled("DecreaseSpeed", true);
}

}  // namespace korvel::core
