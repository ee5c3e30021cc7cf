#include "player/probe/stream_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <utility>

#include "player/common/rounding.h"
#include "player/common/text.h"

namespace korvel::probe {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The leading "[sign]digits[.digits]" of a text after blanks; nothing when it has none.
std::optional<double> leadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    double sign = 1;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) sign = text[at++] == '-' ? -1 : 1;
    double value = 0;
    bool anyDigit = false;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - '0');
        anyDigit = true;
    }
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        for (++at; at < text.size() && isDigit(text[at]); ++at, scale /= 10) {
            value += (text[at] - '0') * scale;
            anyDigit = true;
        }
    }
    if (!anyDigit) return std::nullopt;
    return sign * value;
}

// A part of a line with its trailing notes taken off: "127 kb/s (default)" gives "127 kb/s".
std::string_view withoutNotes(std::string_view part) {
    while (!part.empty() && part.back() == ')') {
        const auto open = part.rfind(" (");
        if (open == std::string_view::npos) break;
        part = part.substr(0, open);
    }
    return part;
}

// A pixel format rather than a frame size ("yuv420p", "pal8", today's "nv12", "gbrp", "none").
// A frame size always begins with a digit.
bool isPixelFormat(std::string_view part) {
    for (std::string_view mark : {"yuv", "rgb", "bgr", "uyvy", "gray", "pal", "mono"})
        if (contains(part, mark)) return true;
    return !part.empty() && !isDigit(part.front());
}

std::optional<std::string> partAt(const std::vector<std::string>& parts, std::size_t index) {
    if (index >= parts.size()) return std::nullopt;
    return parts[index];
}

std::string mapped(const std::string& codec, const common::NameMap& names) {
    return names.find(codec).value_or(codec);
}

}  // namespace

double NumericValue(std::string_view text) { return leadingNumber(text).value_or(0); }

std::int32_t IntegerValue(std::string_view text) {
    const auto number = leadingNumber(text);
    if (!number) throw UnreadableInformation();
    const double rounded = common::RoundHalfEven(*number);
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        throw UnreadableInformation();
    return static_cast<std::int32_t>(rounded);
}

float TimeValue(std::string_view text) {
    if (text == "N/A") return 0;
    // Hours take two digits in ffmpeg's output until a file runs 100 hours or more.
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) colon = 2;
    auto field = [&](std::size_t at, std::size_t length) {
        return IntegerValue(at < text.size() ? text.substr(at, length) : std::string_view{});
    };
    const double hours = field(0, colon);
    const double minutes = field(colon + 1, 2);
    const double seconds = field(colon + 4, 2);
    const double tenths = field(colon + 7, 1);
    return static_cast<float>(hours * 3600 + minutes * 60 + seconds + tenths * 0.1);
}

std::vector<std::string> SplitParts(std::string_view text) {
    std::vector<std::string> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        else if (c == ',' && depth == 0 && at + 1 < text.size() && text[at + 1] == ' ') {
            parts.emplace_back(text.substr(start, at - start));
            start = at + 2;
            ++at;
        }
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string CodecName(std::string_view part) { return std::string(part.substr(0, part.find(" ("))); }

std::int32_t ChannelCount(std::string_view part) {
    // The layout names today's ffmpeg prints, with their channel counts.
    static constexpr std::array<std::pair<std::string_view, std::int32_t>, 37> kLayouts{{
        {"mono", 1},       {"stereo", 2},     {"2.1", 3},        {"3.0", 3},       {"3.0(back)", 3},
        {"4.0", 4},        {"quad", 4},       {"quad(side)", 4}, {"3.1", 4},       {"5.0", 5},
        {"5.0(side)", 5},  {"4.1", 5},        {"5.1", 6},        {"5.1(side)", 6}, {"6.0", 6},
        {"6.0(front)", 6}, {"hexagonal", 6},  {"6.1", 7},        {"6.1(back)", 7}, {"6.1(front)", 7},
        {"7.0", 7},        {"7.0(front)", 7}, {"7.1", 8},        {"7.1(wide)", 8}, {"7.1(wide-side)", 8},
        {"7.1(top)", 8},   {"octagonal", 8},  {"cube", 8},       {"5.1.2", 8},     {"5.1.4", 10},
        {"7.1.2", 10},     {"7.1.4", 12},     {"7.2.3", 12},     {"9.1.4", 14},    {"hexadecagonal", 16},
        {"downmix", 2},    {"22.2", 24},
    }};
    std::int32_t channels = 0;
    const auto colon = part.find(':');
    const auto known =
        std::find_if(kLayouts.begin(), kLayouts.end(), [&](const auto& l) { return l.first == part; });
    if (colon != std::string_view::npos) {
        channels = IntegerValue(part.substr(0, colon));  // older ffmpeg: "5:1"
    } else if (known != kLayouts.end()) {
        channels = known->second;
    } else if (part.starts_with("ambisonic ")) {
        const std::int32_t order = IntegerValue(part.substr(10));
        channels = order >= 0 && order < 100 ? (order + 1) * (order + 1) : 0;
    } else {
        channels = IntegerValue(part);  // "6 channels", "3 channels (FL+FR+LFE)"
    }
    return channels == 5 ? 6 : channels;
}

bool IsUnsupportedAudio(const std::string& compression) {
    return compression == "Windows Media Audio Professional v9" || compression == "Windows Media Audio v9" ||
           contains(compression, " / ") || contains(compression, "0x");
}

StreamRecord ReadAudioPart(std::string_view text, const common::NameMap& audioNames) {
    const std::vector<std::string> parts = SplitParts(text);
    StreamRecord record;
    record.Type = kAudioStream;
    record.Compression = mapped(CodecName(parts[0]), audioNames);
    // Today's ffmpeg leaves the rate out when it does not know it; the layout then comes first.
    std::size_t layoutAt = 2;
    if (auto rate = partAt(parts, 1)) {
        if (common::endsWith(*rate, " Hz"))
            record.SampleRate = IntegerValue(*rate);
        else
            layoutAt = 1;
    }
    if (auto layout = partAt(parts, layoutAt)) record.Channels = ChannelCount(*layout);
    for (std::size_t at = layoutAt + 1; at < parts.size(); ++at) {
        const std::string_view part = withoutNotes(parts[at]);
        if (common::endsWith(part, " kb/s")) {
            record.BitRate = IntegerValue(part);
            break;
        }
    }
    return record;
}

StreamRecord ReadVideoPart(std::string_view text, const common::NameMap& videoNames) {
    const std::vector<std::string> parts = SplitParts(text);
    StreamRecord record;
    record.Type = kVideoStream;
    record.Compression = mapped(CodecName(parts[0]), videoNames);
    std::size_t k = 1;
    if (auto format = partAt(parts, 1); format && isPixelFormat(*format)) k = 2;
    if (auto size = partAt(parts, k)) {
        if (const auto x = size->find('x'); x != std::string::npos) {
            record.Width = IntegerValue(std::string_view(*size).substr(0, x));
            record.Height = IntegerValue(std::string_view(*size).substr(x + 1));
            ++k;
        }
    }
    if (auto rate = partAt(parts, k); rate && contains(*rate, " kb/s")) {
        record.BitRate = IntegerValue(rate->substr(0, rate->find(' ')));
        ++k;
    }
    if (auto fps = partAt(parts, k); fps && contains(*fps, " fps"))
        record.FPS = static_cast<float>(NumericValue(fps->substr(0, fps->find(' '))));
    return record;
}

std::int32_t StreamNumber(std::string_view line, std::size_t streamAt) {
    const std::size_t fileAt = streamAt + 8;  // after "Stream #"
    std::size_t at = fileAt;
    while (at < line.size() && isDigit(line[at])) ++at;
    if (at > fileAt && at + 1 < line.size() && line[at] == ':' && isDigit(line[at + 1])) {
        std::int64_t number = 0;
        for (++at; at < line.size() && isDigit(line[at]) && number < 1'000'000; ++at)
            number = number * 10 + (line[at] - '0');
        return static_cast<std::int32_t>(number);
    }
    // Older ffmpeg: "#0.1", one digit two characters on.
    const std::size_t digitAt = streamAt + 10;
    return digitAt < line.size() && isDigit(line[digitAt]) ? line[digitAt] - '0' : 0;
}

std::vector<std::string_view> CaptureLines(std::string_view capture) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < capture.size()) {
        const std::size_t end = capture.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(capture.substr(start));
            break;
        }
        lines.push_back(capture.substr(start, end - start));
        start = end + (capture[end] == '\r' && end + 1 < capture.size() && capture[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

AnalyseResult ReadAnalyse(std::string_view capture, const common::NameMap& audioNames,
                          const common::NameMap& videoNames) {
    AnalyseResult result;
    std::int32_t streamNumber = 0;
    for (std::string_view line : CaptureLines(capture)) {
        if (contains(line, "Input")) result.inputSeen = true;
        if (contains(line, "Unknown format") || contains(line, "could not find codec parameters")) {
            result.failure = kUnsupportedFormatText;
            break;
        }
        if (line.starts_with('[')) continue;  // a message of one of ffmpeg's parts, not the description

        const auto audioAt = line.find("Audio: ");
        const auto videoAt = line.find("Video: ");
        if (const auto streamAt = line.find("Stream #"); streamAt != std::string_view::npos)
            streamNumber = StreamNumber(line, streamAt);
        if (audioAt != std::string_view::npos) {
            StreamRecord record = ReadAudioPart(line.substr(audioAt + 7), audioNames);
            record.Index = streamNumber;
            if (IsUnsupportedAudio(record.Compression))
                result.droppedAudio.push_back(record.Compression);
            else
                result.streams.push_back(std::move(record));
        } else if (videoAt != std::string_view::npos) {
            StreamRecord record = ReadVideoPart(line.substr(videoAt + 7), videoNames);
            record.Index = streamNumber;
            result.streams.push_back(std::move(record));
        }

        if (line.starts_with("  Duration: ")) {
            if (const auto comma = line.find(','); comma != std::string_view::npos) {
                result.duration = TimeValue(line.substr(12, comma - 12));
            }
            if (result.duration == 0) {
                result.failure = kIncompleteFileText;
                break;
            }
        }
        if (const auto startAt = line.find("start: "); startAt != std::string_view::npos) {
            // Without a following comma (a tag's text, say) the value runs to the end of the line.
            const std::string_view rest = line.substr(startAt + 7);
            result.startTime = static_cast<float>(NumericValue(rest.substr(0, rest.find(','))));
        }
    }
    if (!result.inputSeen) result.failure = kUnsupportedFormatText;
    return result;
}

void RemoveUnusableVideo(std::vector<StreamRecord>& streams) {
    std::erase_if(streams, [](const StreamRecord& r) {
        return r.Type == kVideoStream && (r.Width <= 0 || r.Height <= 0 || r.FPS > 250);
    });
}

}  // namespace korvel::probe
