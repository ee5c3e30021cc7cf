/*
 * Pure arithmetic on times, bar points and rates, with no state kept between calls. The label and
 * the end check round engine milliseconds to whole seconds in the same way, so they agree on the
 * second shown. The two speed steps share one rounding helper and return nothing at their own end
 * of the ladder.
 */
#include "player/core/position_rules.h"

#include "player/common/number_format.h"
#include "player/common/rounding.h"

#include <cmath>
#include <cstdio>

namespace korvel::core {

std::string FormatHms(long long seconds) {
    const long long h = seconds / 3600;
    const long long r = seconds - 3600 * h;
    const long long m = r / 60;
    const long long s = r - 60 * m;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", h, m, s);
    return text;
}

std::string TimeLabel(double timeMs, double lengthMs) {
    return FormatHms(common::RoundToInt32(timeMs / 1000)) + " / " + FormatHms(common::RoundToInt32(lengthMs / 1000));
}

int ProgressPercent(double position) { return common::RoundToInt32(position * 100); }

bool ReachedEnd(double timeMs, double lengthMs) {
    const long long t = common::RoundToInt32(timeMs / 1000);
    const long long length = common::RoundToInt32(lengthMs / 1000);
    // With a length of 10000 ms, 9600 ms already rounds to 10, and 10 / 10 is 1. The length test
    // comes first so that zero never divides.
    return length > 0 && t / length == 1;
}

std::optional<double> SeekFraction(int x, int barWidth) {
    if (barWidth <= 0 || x >= barWidth - 2) return std::nullopt;
    return static_cast<double>(x) / barWidth;
}

namespace {
// Above 1 the rate keeps its integer part, below it three decimals.
double ladderValue(double rate) {
    // Halving 5 gives 2.5, kept as 2; halving 0.25 gives 0.125, which three decimals hold exactly.
    return rate > 1 ? std::trunc(rate) : common::RoundHalfEven(rate * 1000) / 1000;
}
}  // namespace

std::optional<double> FasterRate(double rate) {
    if (rate >= kFastestRate) return std::nullopt;
    return ladderValue(rate * 2);
}

std::optional<double> SlowerRate(double rate) {
    if (rate <= kSlowestRate) return std::nullopt;
    return ladderValue(rate / 2);
}

std::string RateCaption(double rate) { return "Playing rate:" + common::FormatSingle(rate) + "x"; }

}  // namespace korvel::core
