/*
 * Checks, with tables of inputs and expected results, how doubles become whole numbers, 32-bit
 * integers and short text.
 */
#include "player/common/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvel::core {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {
        {0.5, 0.0},       {1.5, 2.0},       {2.5, 2.0},    {3.5, 4.0},    {-0.5, -0.0},
        {-1.5, -2.0},     {-2.5, -2.0},     {2.4999, 2.0}, {2.5001, 3.0}, {-2.6, -3.0},
        {4237.5, 4238.0}, {4236.5, 4236.0}, {7.0, 7.0},
    };
    // EXPECT_EQ compares with ==, under which -0.0 equals 0.0, so the -0.5 row accepts a zero of
    // either sign.
    for (const Case& c : cases) EXPECT_EQ(common::RoundHalfEven(c.in), c.out) << c.in;
}

// A half inside the range goes to the even neighbour: 306.5 lies between 306 and 307 and gives
// 306. Beyond the range the result sticks to the nearer limit, and NaN gives 0.
TEST(RoundToInt32, StaysDefinedOutsideTheRange) {
    EXPECT_EQ(common::RoundToInt32(306.5), 306);
    EXPECT_EQ(common::RoundToInt32(-193.5), -194);
    EXPECT_EQ(common::RoundToInt32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(common::RoundToInt32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(common::RoundToInt32(std::nan("")), 0);
}

}  // namespace
}  // namespace korvel::core

#include "player/common/number_format.h"

namespace korvel::core {
namespace {

// Zeros before the first significant digit are not counted: 4.0 / 3 has one digit before the point
// and six after, 1.0 / 3 has seven after it. Minus zero loses its sign.
TEST(FormatSingle, SevenSignificantDigitsNoTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {6, "6"},       {0.2, "0.2"},   {83.4, "83.4"},      {90, "90"},         {4.0 / 3, "1.333333"},
        {25, "25"},     {29.97, "29.97"}, {-1.5, "-1.5"},    {1234567, "1234567"}, {-0.0, "0"},
        {0.05, "0.05"}, {1.0 / 3, "0.3333333"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(common::FormatSingle(value), text) << value;
}

}  // namespace
}  // namespace korvel::core
