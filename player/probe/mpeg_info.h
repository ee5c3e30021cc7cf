#pragma once
// What mpgtx adds for MPEG program and elementary streams, which ffmpeg's quick look does not
// give reliably: the display aspect ratio, the frame rate and interlacing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/probe/source.h"
#include "player/probe/stream_lines.h"

namespace korvel::probe {

struct MpegInfo {
    float aspectRatio = 0;  // 0: not reported
    float frameRate = 0;    // 0: not reported
    bool interlaced = false;
};

// The files mpgtx is asked about, by extension (any letter case).
bool IsMpegPath(const std::string& path);

// Reads a capture of "mpgtx -i" (its echo taken off by ToolOutput: mpgtx repeats the file's name).
MpegInfo ReadMpegInfo(std::string_view capture, const CaptureEcho& echo = {});

// Gives the first video record what mpgtx found.
void ApplyMpegInfo(const MpegInfo& info, std::vector<StreamRecord>& streams);

// The video bit rate of an MPEG file in kbit/s: the file's average rate less its audio streams'.
// Nothing for a duration of 0 or less (no rate can be had from it).
std::optional<std::int32_t> MpegVideoBitRate(std::uint64_t fileSize, float duration,
                                             const std::vector<StreamRecord>& streams);

}  // namespace korvel::probe
