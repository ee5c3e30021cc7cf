/*
 * Turns a probed source into plain text: three header lines, then a block per stream whose fields
 * depend on whether it is audio. Lines are gathered in a vector first and joined at the end, so
 * line breaks are decided in one place. The source is only read.
 */
#include "player/probe/stream_report.h"

#include <vector>

#include "player/common/number_format.h"
#include "player/common/rounding.h"

namespace korvel::probe {

std::string AspectName(float ratio) {
    // These matches are exact, so only the very same float gets a name: 1.777f misses 16:9, rounds
    // from 177.7 to 178 and reads "1.78:1".
    if (ratio == 16.0f / 9.0f) return "Widescreen (16:9)";
    if (ratio == 4.0f / 3.0f) return "Normal (4:3)";
    if (ratio == 2.21f) return "Panavision (2.21:1)";
    return common::FormatSingle(common::RoundHalfEven(static_cast<double>(ratio) * 100) / 100) + ":1";
}

std::string StreamReport(const clsSource& source) {
    using common::FormatSingle;
    std::vector<std::string> lines{
        "Stream information of " + source.fileName(),
        "Duration  : " + common::FormatSingle(source.Duration),
        "Starttime : " + common::FormatSingle(source.StartTime),
    };
    for (std::int32_t i = 0; i < source.StreamCount(); ++i) {
        const StreamRecord& r = source.streams[i];
        // Any type other than audio takes the video branch.
        const bool audio = r.Type == kAudioStream;
        lines.push_back("Stream " + std::to_string(i) + (audio ? " (Audio)" : " (Video)"));
        if (audio) {
            lines.push_back("Channels    : " + std::to_string(r.Channels));
            lines.push_back("Samplerate  : " + std::to_string(r.SampleRate) + " Hz");
            lines.push_back("Compression : " + r.Compression);
        } else {
            lines.push_back("Width       : " + std::to_string(r.Width) + " pixels");
            lines.push_back("Height      : " + std::to_string(r.Height) + " pixels");
            lines.push_back("Framerate   : " + common::FormatSingle(r.FPS));
            lines.push_back("Compression : " + r.Compression);
            lines.push_back("Source AR   : " + AspectName(r.SourceAR));
            lines.push_back("DIsplay AR  : " + AspectName(r.DisplayAR));
        }
        lines.push_back("BitRate     : " + std::to_string(r.BitRate) + " Kbit\\s");
    }
    std::string report;
    for (const std::string& line : lines) {
        // The title line is never empty, so only the first pass skips the separator.
        if (!report.empty()) report += "\r\n";
        report += line;
    }
    return report;
}

}  // namespace korvel::probe
