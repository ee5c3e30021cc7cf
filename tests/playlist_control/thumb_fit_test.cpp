// Thumbnail fitting: proportions kept, centred, halves rounded to even.

#include "player/playlist_control/thumb_fit.h"

#include <gtest/gtest.h>

namespace korvel::playlist_control {
namespace {

// Compares FitThumb with rectangles worked out by hand: the picture is scaled, up or down, until
// one side fills the box, and the spare room is split evenly.
TEST(FitThumb, PictureFitsTheBoxWithItsProportionsKept) {
    struct Case {
        const char* what;
        QSize picture;
        QRect box;
        QRect drawn;
    };
    const QRect box(8, 8, 64, 64);
    // 128 × 5 is halved to 64 × 2.5, drawn 2 high at y 8 + 62 / 2 = 39. A picture without area is
    // centred unscaled; a box without area gives an empty rectangle at the box's corner.
    const Case cases[] = {
        {"wide", {640, 480}, box, {8, 16, 64, 48}},
        {"tall", {480, 640}, box, {16, 8, 48, 64}},
        {"square", {128, 128}, box, {8, 8, 64, 64}},
        {"small, scaled up", {32, 16}, box, {8, 24, 64, 32}},
        {"height rounds 2.5 to 2", {128, 5}, box, {8, 39, 64, 2}},
        {"offset rounds 21.5 to 22", {100, 33}, box, {8, 30, 64, 21}},
        {"offset rounds 20.5 to 20", {64, 23}, box, {8, 28, 64, 23}},
        {"wide box", {640, 480}, {0, 0, 90, 40}, {18, 0, 53, 40}},  // 53.33 wide, offset 18.5 -> 18
        {"zero width keeps its size", {0, 10}, box, {40, 35, 0, 10}},
        {"zero size", {0, 0}, box, {40, 40, 0, 0}},
        {"box without area", {640, 480}, {8, 8, 0, 64}, {8, 8, 0, 0}},
        {"negative box", {640, 480}, {8, 8, -64, 64}, {8, 8, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitThumb(c.picture, c.box), c.drawn);
    }
}

}  // namespace
}  // namespace korvel::playlist_control
