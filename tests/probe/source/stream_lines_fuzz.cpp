// libFuzzer target: any text as ffmpeg's, ffprobe's or mpgtx's output. The readers may refuse it
// with UnreadableInformation, never crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "player/common/name_map.h"
#include "player/probe/ffprobe_streams.h"
#include "player/probe/mpeg_info.h"
#include "player/probe/stream_lines.h"
#include "player/probe/stream_report.h"

// Runs one input through each reader in turn: as ffmpeg text, then as ffprobe JSON, then as mpgtx
// text. What ReadAnalyse returns goes on through the removal of unusable video, the report and a
// serialise round trip, so those steps also meet odd values. Only this first chain may end in
// UnreadableInformation; thrown by the later readers, it would leave the function and stop the
// fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvel;
    // Built on the first call and kept, so later inputs don't pay for it.
    static const common::NameMap audio = [] {
        common::NameMap map;
        map.add("mp3", "MPEG Audio Layer 3");
        map.add("wmav2", "Windows Media Audio v9");
        return map;
    }();
    static const common::NameMap video = [] {
        common::NameMap map;
        map.add("h264", "H.264 / AVC");
        return map;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        probe::AnalyseResult result = probe::ReadAnalyse(text, audio, video);
        probe::RemoveUnusableVideo(result.streams);
        probe::clsSource source;
        source.Duration = result.duration;
        source.streams = std::move(result.streams);
        // A zero height would divide by zero.
        for (auto& record : source.streams)
            if (record.Height != 0) record.SourceAR = static_cast<float>(record.Width) / record.Height;
        (void)probe::StreamReport(source);
        source.UnSerialize(source.Serialize());
    } catch (const probe::UnreadableInformation&) {
    }
    (void)probe::ReadFfprobeJson(text, audio, video);
    std::vector<probe::StreamRecord> mpeg(1);
    mpeg[0].Type = probe::kVideoStream;
    probe::ApplyMpegInfo(probe::ReadMpegInfo(text), mpeg);
    return 0;
}
