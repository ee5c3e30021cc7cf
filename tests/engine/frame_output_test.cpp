// The size the engine's frames are asked in: the video's own, without the decoder's padding.

#include "platform/engine/vlc/frame_output.h"

#include <gtest/gtest.h>

namespace korvel::engine {
namespace {

TEST(FrameOutputTest, AsksTheVideoSizeWhereTheOfferedOneIsItPadded) {
    struct Case {
        FrameSize offered, video, asked;
    };
    const Case cases[] = {
        {{320, 256}, {320, 240}, {320, 240}},      // lines rounded up to 32
        {{320, 224}, {320, 200}, {320, 200}},
        {{1920, 1088}, {1920, 1080}, {1920, 1080}},
        {{336, 240}, {330, 240}, {330, 240}},      // columns too
        {{320, 240}, {320, 240}, {320, 240}},
        {{320, 256}, {0, 0}, {320, 256}},          // the video's size not known yet
        {{256, 320}, {320, 240}, {256, 320}},      // turned a quarter: the offered one
        {{1280, 736}, {640, 360}, {1280, 736}},    // not this picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureSize(c.offered, c.video), c.asked)
            << c.offered.width << "x" << c.offered.height << " offered, video " << c.video.width << "x"
            << c.video.height;
}

}  // namespace
}  // namespace korvel::engine
