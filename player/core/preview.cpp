/*
 * Turns pointer positions on the bar into the state the window reads, and asks for a picture only
 * when the pointer enters another slot or entry. Each request takes a new number that its answer
 * must still match, and leaving raises the number too, so late answers are dropped. Listeners are
 * told after the state has changed.
 */
#include "player/core/preview.h"

#include "player/common/rounding.h"
#include "player/core/position_rules.h"
#include "player/core/preview_rules.h"

namespace korvel::core {

Preview::Preview(FramePreviewer* previewer, PlayerEvents& events) : previewer_(previewer), events_(events) {}

void Preview::Hover(int x, int barWidth, const PreviewSubject& subject) {
    const auto time = PreviewTimeMs(x, barWidth, subject.lengthMs);
    if (!subject.playing || !time || !subject.path || !subject.report ||
        !HasPreviewPictures(*subject.path, *subject.report)) {
        Leave();
        return;
    }
    const long long slot = PreviewSlotMs(*time, subject.lengthMs);
    const bool sameEntry = state_.shown && *subject.path == path_;
    const bool newSlot = !sameEntry || slot != slotMs_;
    state_.shown = true;
    state_.x = x;
    state_.timeMs = *time;
    state_.timeText = FormatHms(common::RoundToInt32(*time / 1000));
    if (!sameEntry) state_.picture = QImage();
    if (newSlot) {
        state_.pictureCurrent = false;
        path_ = *subject.path;
        slotMs_ = slot;
        state_.slotMs = slot;
        // The state, slot and number are all set before the request goes out, so even an answer
        // given during the call would match.
        const std::uint64_t request = ++request_;
        if (previewer_)
            previewer_->Request(path_, slot, [this, request](QImage picture) { answered(request, std::move(picture)); });
    }
    events_.announce(&PlayerListener::previewChanged);
}

void Preview::answered(std::uint64_t request, QImage picture) {
    if (request != request_ || !state_.shown) return;  // the pointer has moved on
    state_.pictureCurrent = true;
    // No frame there: the one before stays rather than a blank.
    if (!picture.isNull()) state_.picture = std::move(picture);
    events_.announce(&PlayerListener::previewChanged);
}

void Preview::Leave() {
    ++request_;
    path_.clear();
    slotMs_ = -1;
    if (previewer_) previewer_->Cancel();
    // Nothing was shown, so repeated calls announce nothing, though the request number and the
    // cancel have already been dealt with.
    if (!state_.shown) return;
    state_ = PreviewState{};
    events_.announce(&PlayerListener::previewChanged);
}

}  // namespace korvel::core
