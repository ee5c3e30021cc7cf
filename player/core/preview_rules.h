#pragma once
// The progress bar's preview: which moment a point of the bar shows, which frame stands for it,
// and which entries have pictures to show at all.

#include <optional>
#include <string_view>

namespace korvel::core {

// The moment a press at x on a bar barWidth pixels wide would seek to, in ms of an entry
// lengthMs long; none where a press seeks nowhere (the last two pixels, outside the bar, an
// unknown length).
std::optional<double> PreviewTimeMs(int x, int barWidth, double lengthMs);

// The frame that stands for a moment: moments are gathered into at most kPreviewSlots slots of
// at least a second, so nearby points share one grab and one cached picture. The slot's start.
long long PreviewSlotMs(double timeMs, double lengthMs);
inline constexpr int kPreviewSlots = 400;

// Whether an entry has pictures to preview: a local file (an absolute path, not a location
// such as "dvd://" or "http://") whose media information names a picture stream.
bool HasPreviewPictures(std::string_view path, std::string_view mediaInformation);

}  // namespace korvel::core
