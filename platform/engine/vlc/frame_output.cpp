#include "platform/engine/vlc/frame_output.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace korvel::engine {

namespace {
// Enough for libVLC's decoding ahead and the host's painting; more would mean the host holds
// frames it will never paint.
constexpr std::size_t kMostSlots = 8;
// 8K UHD; anything larger is refused rather than allocated.
constexpr unsigned kMostPixels = 7680u * 4320u;
// More than any decoder's alignment adds to a picture.
constexpr unsigned kMostPadding = 64;

bool Padded(unsigned offered, unsigned video) { return video <= offered && offered - video < kMostPadding; }
}  // namespace

FrameSize PictureSize(FrameSize offered, FrameSize video) {
    const bool usable = video.width > 0 && video.height > 0 && Padded(offered.width, video.width) &&
                        Padded(offered.height, video.height);
    return usable ? video : offered;
}

void FrameOutput::attach(libvlc_media_player_t* player) {
    player_ = player;
    libvlc_video_set_callbacks(player, &FrameOutput::Lock, &FrameOutput::Unlock, &FrameOutput::Display, this);
    libvlc_video_set_format_callbacks(player, &FrameOutput::Setup, &FrameOutput::Cleanup);
}

unsigned FrameOutput::Setup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                            unsigned* lines) {
    auto* self = static_cast<FrameOutput*>(*opaque);
    FrameSize video;
    if (libvlc_video_get_size(self->player_, 0, &video.width, &video.height) != 0) video = {};
    const FrameSize size = PictureSize({*width, *height}, video);
    *width = size.width;
    *height = size.height;
    if (*width == 0 || *height == 0 || *width * *height > kMostPixels) return 0;
    // RV32: four bytes a pixel, B G R X in memory, what a 32-bit RGB image of the host reads.
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = *width * 4;
    lines[0] = *height;
    std::lock_guard lock(self->mutex_);
    self->width_ = static_cast<int>(*width);
    self->height_ = static_cast<int>(*height);
    self->pool_.clear();  // frames the host holds stay valid: they are shared
    return 1;
}

void FrameOutput::Cleanup(void* opaque) {
    auto* self = static_cast<FrameOutput*>(opaque);
    {
        std::lock_guard lock(self->mutex_);
        self->pool_.clear();
    }
    self->sink_.clear();
}

void* FrameOutput::Lock(void* opaque, void** planes) {
    auto* self = static_cast<FrameOutput*>(opaque);
    std::lock_guard lock(self->mutex_);
    Slot* chosen = nullptr;
    for (const auto& slot : self->pool_) {
        // Only the pool holds it: the host has let go and libVLC is not writing into it.
        if (!slot->lent && slot->frame.use_count() == 1) {
            chosen = slot.get();
            break;
        }
    }
    if (!chosen) {
        if (self->pool_.size() >= kMostSlots) {
            // The host still holds every idle frame: the pool lets the oldest go (the host keeps
            // it as long as it needs it) and makes a fresh one.
            const auto idle = std::find_if(self->pool_.begin(), self->pool_.end(),
                                           [](const auto& slot) { return !slot->lent; });
            if (idle != self->pool_.end()) self->pool_.erase(idle);
        }
        auto slot = std::make_unique<Slot>();
        slot->frame = std::make_shared<VideoFrame>();
        slot->frame->width = self->width_;
        slot->frame->height = self->height_;
        slot->frame->pixels.resize(static_cast<std::size_t>(self->width_) * self->height_ * 4);
        chosen = slot.get();
        self->pool_.push_back(std::move(slot));
    }
    std::atomic_thread_fence(std::memory_order_acquire);  // the host's last reads happen before our writes
    chosen->lent = true;
    planes[0] = chosen->frame->pixels.data();
    return chosen;
}

void FrameOutput::Unlock(void* opaque, void* picture, void* const*) {
    auto* self = static_cast<FrameOutput*>(opaque);
    std::lock_guard lock(self->mutex_);
    for (const auto& slot : self->pool_)
        if (slot.get() == picture) slot->lent = false;
}

void FrameOutput::Display(void* opaque, void* picture) {
    auto* self = static_cast<FrameOutput*>(opaque);
    std::shared_ptr<const VideoFrame> frame;
    {
        std::lock_guard lock(self->mutex_);
        for (const auto& slot : self->pool_)
            if (slot.get() == picture) frame = slot->frame;
    }
    if (frame) self->sink_.present(std::move(frame));
}

}  // namespace korvel::engine
