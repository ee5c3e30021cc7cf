#pragma once
// Video pictures handed to the host instead of drawn into a native window: where there is no X11
// window to embed the engine's output in (a Wayland display), the engine decodes into frames and
// the host paints the latest one.

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel::engine {

// One picture, 32 bits a pixel in memory order B, G, R, unused (0xffRRGGBB read as a native
// 32-bit word on a little-endian machine); rows follow each other without padding.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    int bytesPerLine() const { return width * 4; }
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // On an engine thread: a new picture to show. The host keeps it as long as it paints it;
    // the engine does not write into a frame that is still held.
    virtual void present(std::shared_ptr<const VideoFrame> frame) = 0;
    // On an engine thread: the video has ended or stopped; nothing is shown any more.
    virtual void clear() = 0;
};

}  // namespace korvel::engine
