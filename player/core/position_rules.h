#pragma once
// The arithmetic of position and speed: the time label, the progress bar, end detection, seeking
// on the bar and the speed ladder.

#include <optional>
#include <string>

namespace korvel::core {

// hh:mm:ss; hours of 100 and more take as many digits as they need.
std::string FormatHms(long long seconds);

// "hh:mm:ss / hh:mm:ss" from the engine's milliseconds.
std::string TimeLabel(double timeMs, double lengthMs);

// The progress percentage for an engine position (0..1), rounded to the even neighbour.
int ProgressPercent(double position);

// Whether an entry has reached its end: the played time, in whole seconds, has reached the
// length. Unknown or sub-second lengths never end an entry.
bool ReachedEnd(double timeMs, double lengthMs);

// Where a click at x on a bar w pixels wide seeks to (0..1); none at the last two pixels.
std::optional<double> SeekFraction(int x, int barWidth);

// The speed ladder: 0.125 … 16 in powers of two. None when already at the end of the ladder.
std::optional<double> FasterRate(double rate);
std::optional<double> SlowerRate(double rate);
// "Playing rate:2x", "Playing rate:0.5x"
std::string RateCaption(double rate);

inline constexpr double kSlowestRate = 0.125;
inline constexpr double kFastestRate = 16.0;
inline constexpr double kFastForwardRate = 10.0;
inline constexpr double kRewindStep = 0.001;  // of the length, per 10 ms tick

}  // namespace korvel::core
