// Time label, progress, end detection, seeking and the speed ladder.

#include "player/core/position_rules.h"

#include <gtest/gtest.h>

namespace korvel::core {
namespace {

// Pins down the arithmetic behind the time label, the end of an entry, the seek bar and the speed
// steps. The functions take plain numbers and keep no state, so each check stands alone and needs
// no player.
TEST(PositionRules, FormatHms) {
    const std::pair<long long, const char*> cases[] = {
        {0, "00:00:00"}, {3725, "01:02:05"}, {360000, "100:00:00"}, {59, "00:00:59"}, {3599, "00:59:59"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatHms(seconds), text) << seconds;
    EXPECT_EQ(TimeLabel(9500, 10000), "00:00:10 / 00:00:10");  // 9.5 s rounds to the even 10
    EXPECT_EQ(TimeLabel(0, 0), "00:00:00 / 00:00:00");
}

TEST(PositionRules, EndWhenTheRoundedTimeReachesTheLength) {
    struct Case {
        double time, length;
        bool ended;
    };
    const Case cases[] = {
        {9400, 10000, false}, {9500, 10000, true},  // a 10-second file ends at about 9.5 s
        {10000, 10000, true}, {2902, 3000, true},   // time stopping short of the length
        {1000, 0, false},     {400, 400, false},    // unknown or sub-second length
        {19400, 10000, true}, {19999, 10000, false},  // the quotient must be exactly 1
    };
    // Both times are rounded to whole seconds and divided as integers: 19400 gives 19 / 10 = 1 and
    // ends, 19999 gives 20 / 10 = 2 and does not. A length of 400 rounds to 0 and never ends.
    for (const auto& c : cases) EXPECT_EQ(ReachedEnd(c.time, c.length), c.ended) << c.time << "/" << c.length;
    // Halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
    EXPECT_EQ(ProgressPercent(0.125), 12);
    EXPECT_EQ(ProgressPercent(0.135), 14);
}

TEST(PositionRules, SeekingIgnoresTheLastTwoPixels) {
    EXPECT_EQ(SeekFraction(50, 200), 0.25);
    EXPECT_EQ(SeekFraction(0, 200), 0.0);
    EXPECT_EQ(SeekFraction(197, 200), 197.0 / 200);
    EXPECT_EQ(SeekFraction(198, 200), std::nullopt);
    EXPECT_EQ(SeekFraction(199, 200), std::nullopt);
    EXPECT_EQ(SeekFraction(0, 0), std::nullopt);
}

TEST(PositionRules, SpeedLadder) {
    std::vector<double> up;
    // The condition assigns and tests at once, so the loop stops when a step returns no value,
    // above 16 here and below 0.125 in the next loop.
    for (auto rate = std::optional<double>(1.0); (rate = FasterRate(*rate));) up.push_back(*rate);
    EXPECT_EQ(up, (std::vector<double>{2, 4, 8, 16}));
    std::vector<double> down;
    for (auto rate = std::optional<double>(1.0); (rate = SlowerRate(*rate));) down.push_back(*rate);
    EXPECT_EQ(down, (std::vector<double>{0.5, 0.25, 0.125}));
    EXPECT_EQ(FasterRate(0.125), 0.25);
    EXPECT_EQ(RateCaption(0.5), "Playing rate:0.5x");
    EXPECT_EQ(RateCaption(16), "Playing rate:16x");
}

}  // namespace
}  // namespace korvel::core
