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
    std::mutex mutex_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::unique_ptr<Slot>> pool_;
};

}  // namespace korvel::engine
