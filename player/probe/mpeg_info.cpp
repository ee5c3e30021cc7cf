/*
 * Reads mpgtx's text into an MpegInfo, copies what was found into the first video record, and
 * works out a video bit rate from the file's size. A field that no line sets keeps its 0 or false,
 * which ApplyMpegInfo takes as not reported, leaving the record's own value in place.
 */
#include "player/probe/mpeg_info.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "player/common/rounding.h"
#include "player/probe/stream_lines.h"

namespace korvel::probe {

namespace {

std::string lowerCase(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool IsMpegPath(const std::string& path) {
    static constexpr std::array<std::string_view, 7> kExtensions{".mpg", ".vob", ".mpeg", ".m2p",
                                                                 ".mpv", ".m1v", ".m2v"};
    // The extension keeps its dot and is the last one: "a.b.MPG" gives ".mpg". A name without one
    // gives an empty text, which matches nothing.
    const std::string extension = lowerCase(std::filesystem::path(path).extension().string());
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

MpegInfo ReadMpegInfo(std::string_view capture, const CaptureEcho& echo) {
    MpegInfo info;
    // Kept in a variable of its own because the loop works on views of text.
    const std::string output = ToolOutput(capture, echo);
    for (std::string_view line : CaptureLines(output)) {
        if (line.starts_with("  Aspect ratio ")) {
            // 15 is the length of the prefix tested above, its two leading spaces included; the
            // two must change together.
            const std::string_view ratio = line.substr(15);
            if (ratio.starts_with("4/3"))
                info.aspectRatio = 4.0f / 3.0f;
            else if (ratio.starts_with("16/9"))
                info.aspectRatio = 16.0f / 9.0f;
            else if (ratio.starts_with("1/1"))
                info.aspectRatio = 1.0f;
            else if (ratio.starts_with("2.21/1"))
                info.aspectRatio = 2.21f;
        }
        if (const auto fps = line.find(" fps"); fps != std::string_view::npos) {
            // The number lies between " fps" and the last space before it, as in "size 25.00 fps".
            // With fps at 0, fps - 1 would wrap round, so that case is taken out first.
            const auto space = fps == 0 ? std::string_view::npos : line.rfind(' ', fps - 1);
            const std::size_t from = space == std::string_view::npos ? 0 : space + 1;
            info.frameRate = static_cast<float>(NumericValue(line.substr(from, fps - from)));
        }
        // mpgtx writes "Interlaced, ..." and "Not interlaced, ..."; older builds wrote it in lower case.
        if (lowerCase(std::string(line)).find("interlaced") != std::string::npos &&
            line.find("Not ") == std::string_view::npos)
            info.interlaced = true;
    }
    return info;
}

void ApplyMpegInfo(const MpegInfo& info, std::vector<StreamRecord>& streams) {
    const auto video = std::find_if(streams.begin(), streams.end(),
                                    [](const StreamRecord& r) { return r.Type == kVideoStream; });
    if (video == streams.end()) return;
    if (info.frameRate != 0) video->FPS = info.frameRate;
    if (info.aspectRatio != 0) video->DisplayAR = info.aspectRatio;
    if (info.interlaced) video->Interlaced = true;
}

std::optional<std::int32_t> MpegVideoBitRate(std::uint64_t fileSize, float duration,
                                             const std::vector<StreamRecord>& streams) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(duration > 0)) return std::nullopt;
    const double bytesPerSecond = common::RoundHalfEven(static_cast<double>(fileSize) / duration);
    // 75,000,000 bytes in 100 seconds are 750,000 bytes per second, or 6000 kbit/s; one audio
    // stream of 224 leaves 5776 for the video.
    double total = common::RoundHalfEven(bytesPerSecond / 1000 * 8);
    for (const StreamRecord& r : streams)
        if (r.Type == kAudioStream) total -= r.BitRate;
    return common::RoundToInt32(total);
}

}  // namespace korvel::probe
