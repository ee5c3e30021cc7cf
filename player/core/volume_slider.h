#pragma once
// The volume slider's arithmetic: the volume a press gives, and where the knob stands.

#include <optional>

namespace korvel::core {

// The volume for a press at x on a slider whose inner width is w; none outside 0..100.
std::optional<int> VolumeAt(int x, int innerWidth);
// Where the knob stands for a volume: the left edge of the press that gives it.
int KnobLeftFor(int volume, int innerWidth);

}  // namespace korvel::core
