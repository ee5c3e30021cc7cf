#pragma once
// ffprobe's description of a file in JSON, read into what ffmpeg's text gives: asked for only
// when that text cannot tell the streams for sure (a language tag holding stream-line text).
// Every value arrives in a field of its own and every text escaped, so no tag can pass for a
// stream here.

#include <optional>
#include <string>
#include <string_view>

#include "player/common/name_map.h"
#include "player/probe/stream_lines.h"
#include "player/probe/tool_runner.h"

namespace korvel::probe {

// "ffprobe -v quiet -print_format json -show_format -show_streams <file>"; only the JSON is
// written.
ToolCommand FfprobeCommand(const std::string& ffprobe, const std::string& file);

// The streams, the duration and the start of such a description, by the rules of ReadAnalyse
// (names through the maps, unsupported audio left out, covers apart, numbers as ffmpeg prints
// them); a duration of 0 fails as "incomplete". Nothing when the text is no such description.
std::optional<AnalyseResult> ReadFfprobeJson(std::string_view json, const common::NameMap& audioNames,
                                             const common::NameMap& videoNames);

}  // namespace korvel::probe
