#pragma once
// libVLC's video callbacks feeding a FrameSink: the engine decodes into frames of a small pool
// and hands each finished one to the host, which paints it. A frame the host still holds is not
// written into again, so the host never copies.

#include "platform/engine/video_frames.h"

#include <memory>
#include <mutex>
#include <vector>

struct libvlc_media_player_t;

namespace korvel::engine {

struct FrameSize {
    unsigned width = 0;
    unsigned height = 0;
    bool operator==(const FrameSize&) const = default;
};

// The size to ask the engine's frames in. The engine offers the decoder's picture, whose lines
// and columns are rounded up for its own alignment (256 lines for a 240-line video), and scales
// the video into whatever size is asked: asking the offered size stretches the picture. The
// video's own size (0 × 0 when not known yet) is asked instead where it is that picture with
// the padding left off; otherwise (a rotated video, no size yet) the offered one.
FrameSize PictureSize(FrameSize offered, FrameSize video);

class FrameOutput {
public:
    explicit FrameOutput(FrameSink& sink) : sink_(sink) {}
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;

    // Before the player plays; the output must outlive the player's playing.
    void attach(libvlc_media_player_t* player);

private:
    struct Slot {
        std::shared_ptr<VideoFrame> frame;
        bool lent = false;  // between libVLC's lock and unlock
    };

    static unsigned Setup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                          unsigned* lines);
    static void Cleanup(void* opaque);
    static void* Lock(void* opaque, void** planes);
    static void Unlock(void* opaque, void* picture, void* const* planes);
    static void Display(void* opaque, void* picture);

    FrameSink& sink_;
    libvlc_media_player_t* player_ = nullptr;
    std::mutex mutex_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::unique_ptr<Slot>> pool_;
};

}  // namespace korvel::engine
