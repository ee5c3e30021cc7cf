/*
 * Follows the playing entry through player events, holding its last known time and length, and
 * settles its stored position when it is left. StartEntry settles the previous entry before
 * looking up the new one; progress and jumps then move the time; a stop, the next entry or an
 * outside call to Leave settles it. Leaving empties the path, and with it empty, later progress,
 * jumps and further leaving do nothing.
 */
#include "player/core/resume.h"

#include "player/core/discs.h"

#include <algorithm>
#include <utility>

#include <cmath>
#include <cstdio>

namespace korvel::core {

bool WorthResuming(double timeMs, double lengthMs) {
    // Both comparisons are strict, so exactly 30000 ms played or left is not enough, and a file of
    // 60 s or less has no point worth keeping.
    return std::isfinite(timeMs) && std::isfinite(lengthMs) && timeMs > kResumeMarginMs &&
           lengthMs - timeMs > kResumeMarginMs;
}

std::string ResumeNotice(double timeMs) {
    // 2533400 ms rounds to 2533 s, which is shown as 00:42:13.
    const long long seconds = std::llround(std::max(0.0, timeMs) / 1000);
    char text[64];
    std::snprintf(text, sizeof text, "Resumed at %02lld:%02lld:%02lld - press Home to start over", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return text;
}

Resume::Resume(ResumeStore* store, const Position& position, const Transport& transport, sys::Clock& clock,
               PlayerEvents& events)
    : store_(store), position_(position), transport_(transport), clock_(clock), events_(events) {
    events_.subscribe(*this);
}

Resume::~Resume() {
    events_.unsubscribe(*this);
    if (noticeTimer_) clock_.stopTimer(noticeTimer_);
}

double Resume::StartEntry(const std::string& path) {
    // Must come before the fields below are overwritten, because it stores the previous entry's
    // position from them.
    Leave();
    setNotice("");
    if (!store_ || IsDiscAddress(path) || path.find("://") != std::string::npos) return 0;
    const auto identity = IdentityOf(path);
    if (!identity) return 0;
    path_ = path;
    identity_ = *identity;
    const double start = store_->positionOf(path, *identity).value_or(0);
    timeMs_ = start;
    lengthMs_ = 0;
    if (start > 0) setNotice(ResumeNotice(start));
    return start;
}

void Resume::Leave() {
    if (path_.empty()) return;
    const std::string path = std::exchange(path_, std::string());
    // Without a length the end is unknown: what was kept stays as it was.
    if (!store_ || lengthMs_ <= 0) return;
    if (WorthResuming(timeMs_, lengthMs_)) store_->remember(path, identity_, timeMs_);
    else store_->forget(path);
}

void Resume::StartedOver() {
    // If the entry is left before progress moves on, zero fails WorthResuming and the stored
    // position is forgotten, provided a length is known.
    timeMs_ = 0;
    setNotice("");
}

void Resume::setEnabled(bool enabled) {
    if (!store_) return;
    store_->setEnabled(enabled);
    if (!enabled) setNotice("");
}

void Resume::progressChanged() {
    if (path_.empty() || !transport_.IsPlaying() || transport_.IsStopped()) return;
    // An engine still opening reports 0: the start point stands until it plays.
    const double time = position_.timeMs();
    const double length = position_.lengthMs();
    if (time > 0) timeMs_ = time;
    if (length > 0) lengthMs_ = length;
}

void Resume::positionJumped(double timeMs) {
    // Unlike progressChanged, a jump counts whether or not the transport is playing.
    if (path_.empty() || !std::isfinite(timeMs)) return;
    timeMs_ = std::max(0.0, timeMs);
    if (const double length = position_.lengthMs(); length > 0) lengthMs_ = length;
}

void Resume::playbackStateChanged() {
    if (transport_.IsStopped()) {
        Leave();
        setNotice("");
    }
}

void Resume::setNotice(const std::string& text) {
    // The earlier notice's timer has to go first, or it would clear the new text too soon. When a
    // timer runs out it comes back here with empty text, which also resets its id.
    if (noticeTimer_) {
        clock_.stopTimer(noticeTimer_);
        noticeTimer_ = 0;
    }
    if (!text.empty()) noticeTimer_ = clock_.startTimer(kResumeNoticeMs, [this] { setNotice(""); });
    events_.update(notice_, text, &PlayerListener::statusChanged);
}

}  // namespace korvel::core
