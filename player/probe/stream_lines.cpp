/*
 * Turns the text ffmpeg prints about a file into an AnalyseResult. ReadAnalyse strips the echoed
 * command with ToolOutput, cuts the rest with CaptureLines and goes through the lines once,
 * remembering the open tag block and the last video record. SplitStreamLine takes a stream line
 * apart, and ReadAudioPart and ReadVideoPart read its description with the small number, rate and
 * layout readers. Tags can put text of their own among these lines, so lines that do not fit
 * ffmpeg's layout set untrusted. Where IntegerValue finds no usable number it throws
 * UnreadableInformation, which leaves ReadAnalyse uncaught.
 */
#include "player/probe/stream_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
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
    // Either side of the point may be missing: ".5" is 0.5 and "5." is 5, but a sign or a point
    // alone gives nothing. Text after the number is ignored, so "44100 Hz" is 44100.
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

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // Taken as unsigned char because std::tolower is undefined for most negative values, which
    // bytes outside ASCII give where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

}  // namespace

bool IsRefusal(std::string_view message) {
    // Older builds' refusal, in its own letter case: today's messages say "unknown format ..." of
    // things that do not keep a file from playing.
    if (contains(message, "Unknown format")) return true;
    const std::string lower = lowerCase(message);
    const auto at = lower.find("could not find codec parameters");
    if (at == std::string::npos) return false;
    // "Could not find codec parameters for stream 2 (Subtitle: ...)": a stream the player does
    // not play is no reason to refuse the file; an audio or video stream, or no stream named, is.
    for (std::string_view kind : {"(subtitle:", "(data:", "(attachment:", "(unknown:"})
        if (lower.find(kind, at) != std::string::npos) return false;
    return true;
}

// For numbers a file can do without: text with no number counts as 0, where IntegerValue throws.
double NumericValue(std::string_view text) { return leadingNumber(text).value_or(0); }

std::int32_t IntegerValue(std::string_view text) {
    const auto number = leadingNumber(text);
    if (!number) throw UnreadableInformation();
    // The range is checked on the double, as converting one that does not fit the integer type is
    // undefined behaviour.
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
    // Fields are found by distance from the first colon: "01:02:03.45" has it at 2, so minutes
    // start at 3, seconds at 6 and tenths at 9, giving 3600 + 120 + 3 + 0.4 + 0.05 = 3723.45. In
    // "100:00:00.00" the colon is at 3 and the rest moves along. A missing field up to the tenths
    // throws; only the hundredths may be absent.
    const double hours = field(0, colon);
    const double minutes = field(colon + 1, 2);
    const double seconds = field(colon + 4, 2);
    const double tenths = field(colon + 7, 1);
    const std::size_t hundredthAt = colon + 8;
    const double hundredths =
        hundredthAt < text.size() && isDigit(text[hundredthAt]) ? text[hundredthAt] - '0' : 0;
    return static_cast<float>(hours * 3600 + minutes * 60 + seconds + tenths * 0.1 + hundredths * 0.01);
}

float FrameRate(std::string_view part) {
    const auto fps = part.find(" fps");
    if (fps == std::string_view::npos) return 0;
    std::string_view number = part.substr(0, fps);
    number = number.substr(0, number.find(' '));
    // Whole thousands are written "1k fps", as the time bases are ("90k tbn").
    const double scale = !number.empty() && number.back() == 'k' ? 1000 : 1;
    // "29.97 fps" gives 29.97, and "1k fps" gives 1 * 1000 = 1000, a rate RemoveUnusableVideo then
    // rejects.
    return static_cast<float>(NumericValue(number) * scale);
}

// Cuts at ", " outside brackets only, since notes hold commas as well: "h264 (High), yuv420p(tv,
// bt709), 25 fps" gives three parts. Round and square brackets share one depth, and a bracket left
// open keeps the rest in one part. The result holds at least one part even for empty text, which
// lets callers read parts[0] unchecked.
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

// Cuts the notes off, so "aac (LC) (mp4a / 0x6134706D)" is "aac". For a codec ffmpeg calls "none",
// a single bracketed tag is kept as the name; its "0x" is what IsUnsupportedAudio later looks for.
std::string CodecName(std::string_view part) {
    const auto notes = part.find(" (");
    const std::string_view name = part.substr(0, notes);
    if (name == "none" && notes != std::string_view::npos && part.back() == ')') {
        // The codec's tag, as the first note: "none (4[18][0][0] / 0x1234)".
        const std::string_view tag = part.substr(notes + 2, part.size() - notes - 3);
        if (contains(tag, "0x") && !contains(tag, "(")) return std::string(tag);
    }
    return std::string(name);
}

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
        // An ambisonic sound field of order n takes (n + 1) squared channels: order 1 has 4, order
        // 3 has 16. Orders outside 0 to 99 give 0, which also keeps the product small.
        const std::int32_t order = IntegerValue(part.substr(10));
        channels = order >= 0 && order < 100 ? (order + 1) * (order + 1) : 0;
    } else {
        channels = IntegerValue(part);  // "6 channels", "3 channels (FL+FR+LFE)"
    }
    // "5:1" arrives here as the 5 before its colon and leaves as 6. The rule follows all the
    // branches, so a 5 from the table or from plain digits changes as well.
    return channels == 5 ? 6 : channels;
}

bool IsUnsupportedAudio(const std::string& compression) {
    // Sees the name after mapping. The last two tests catch the raw tag that CodecName returns for
    // a codec ffmpeg does not know.
    return compression == "Windows Media Audio Professional v9" || compression == "Windows Media Audio v9" ||
           contains(compression, " / ") || contains(compression, "0x");
}

// Reads by place first and by ending after that: "aac (LC), 44100 Hz, stereo, fltp, 127 kb/s
// (default)" gives 44100, 2 channels and, past the sample format, 127. In "aac, stereo, fltp" part
// 1 has no " Hz", so it is taken as the layout and the rate stays 0.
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

// k is the next part to look at and moves on only when that part was the expected one. "h264
// (High), yuv420p, 1280x720, 2500 kb/s, 25 fps" takes k through 1, 2, 3 and 4; without a pixel
// format the size is read from part 1.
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
    // Today's ffmpeg may put notes of their own between the size or the bit rate and the frame
    // rate ("320x240, SAR 1:1 DAR 4:3, 25 fps"): the frame rate is the first " fps" part after them.
    for (; k < parts.size(); ++k) {
        if (contains(parts[k], " fps")) {
            record.FPS = FrameRate(parts[k]);
            break;
        }
    }
    return record;
}

std::int32_t DisplayMatrixRotation(std::string_view sideData) {
    constexpr std::string_view kMark = "rotation of ";
    const auto at = sideData.find(kMark);
    if (!sideData.starts_with("displaymatrix:") || at == std::string_view::npos) return 0;
    const double degrees = NumericValue(sideData.substr(at + kMark.size()));
    // fmod brings the angle inside one turn before it becomes an integer; the last line moves
    // negatives up, so "rotation of -90.00 degrees" is (-90 + 360) % 360 = 270.
    const std::int32_t whole = common::RoundToInt32(std::fmod(degrees, 360.0));
    return (whole % 360 + 360) % 360;
}

// The tag counts the other way round from the display matrix, hence 360 minus the value: "90"
// gives 270, the same as a matrix rotation of -90, and "0" gives 360 % 360 = 0.
std::int32_t RotateTagRotation(std::string_view value) {
    const std::int32_t whole = common::RoundToInt32(std::fmod(NumericValue(value), 360.0));
    return ((360 - whole) % 360 + 360) % 360;
}

// "Stream #0:12" gives 12 and the older "Stream #0.1" gives 1; a label that fits neither gives 0.
// The limit in the loop keeps the number below ten million, so it fits 32 bits.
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

// Judges the shape only, not whether the language exists: "eng", "eng,fre" and "pt-BR" pass, while
// blanks, brackets, empty text, a trailing comma or "en-" fail. ReadAnalyse takes a failure as a
// sign that the label holds something other than a language.
bool IsPlausibleLanguage(std::string_view text) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isAlnum = [&](char c) { return isLetter(c) || isDigit(c); };
    if (text.empty() || text.size() > 35) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        // A primary code of two or three letters, then subtags of one to eight letters or digits.
        std::size_t letters = 0;
        while (at < text.size() && isLetter(text[at])) ++at, ++letters;
        if (letters < 2 || letters > 3) return false;
        while (at < text.size() && text[at] == '-') {
            std::size_t length = 0;
            for (++at; at < text.size() && isAlnum(text[at]); ++at) ++length;
            if (length < 1 || length > 8) return false;
        }
        if (at == text.size()) return true;
        if (text[at++] != ',' || at == text.size()) return false;
    }
    return true;
}

// "Stream #0:1[0x101](eng): Audio: aac, 44100 Hz" splits into input 0, number 1, language "eng",
// kind "Audio" and the rest as description. A line that departs from this layout gives nothing,
// which ReadAnalyse marks as untrusted.
std::optional<StreamLine> SplitStreamLine(std::string_view body) {
    static constexpr std::array<std::string_view, 6> kKinds{"Audio", "Video",      "Subtitle",
                                                            "Data",  "Attachment", "Unknown"};
    constexpr std::string_view kLabel = "Stream #";
    if (!body.starts_with(kLabel)) return std::nullopt;
    // Searched from the end, so that a language holding text like "): Video: " stays in the label,
    // where IsPlausibleLanguage turns it down.
    const auto last = body.rfind(": ");
    if (last == std::string_view::npos) return std::nullopt;
    std::size_t kindAt = last;
    while (kindAt > 0 && std::isalpha(static_cast<unsigned char>(body[kindAt - 1]))) --kindAt;
    StreamLine line;
    line.kind = body.substr(kindAt, last - kindAt);
    line.description = body.substr(last + 2);
    if (std::find(kKinds.begin(), kKinds.end(), line.kind) == kKinds.end() || kindAt < 2 ||
        body.substr(kindAt - 2, 2) != ": ")
        return std::nullopt;

    // The label: "Stream #<input>:<number>", then "[0x<id>]", then "(<language>)", each optional
    // but the first.
    std::string_view label = body.substr(kLabel.size(), kindAt - 2 - kLabel.size());
    // Takes the digits off the front of label, so the calls must follow the label's order. Digits
    // past the limit are consumed but not added: the value stays below ten million and what
    // follows is still found.
    const auto number = [&](std::int32_t& value) {
        std::size_t digits = 0;
        std::int64_t read = 0;
        for (; digits < label.size() && isDigit(label[digits]); ++digits)
            if (read < 1'000'000) read = read * 10 + (label[digits] - '0');
        value = static_cast<std::int32_t>(read);
        label.remove_prefix(digits);
        return digits > 0;
    };
    if (!number(line.input) || label.empty() || (label[0] != ':' && label[0] != '.')) return std::nullopt;
    label.remove_prefix(1);
    if (!number(line.number)) return std::nullopt;
    if (label.starts_with("[0x")) {
        const auto close = label.find(']');
        if (close == std::string_view::npos || close == 3 ||
            !std::all_of(label.begin() + 3, label.begin() + static_cast<std::ptrdiff_t>(close),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            return std::nullopt;
        label.remove_prefix(close + 1);
    }
    // A label without brackets leaves language unset, while "()" sets it to empty text, which
    // IsPlausibleLanguage refuses.
    if (label.empty()) return line;
    if (label.front() != '(' || label.back() != ')') return std::nullopt;
    line.language = label.substr(1, label.size() - 2);
    return line;
}

// Ends a line at \n, \r or \r\n, the pair counting once: "a\r\nb\rc" gives a, b and c. Empty lines
// are kept, but a final line end adds none. The lines are views into capture, whose text has to
// outlive them.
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

std::string ToolOutput(std::string_view capture, const CaptureEcho& echo) {
    const std::string_view command = echo.commandLine;
    std::size_t from;
    if (!command.empty() && capture.starts_with(command) &&
        (capture.size() == command.size() || capture[command.size()] == '\r' || capture[command.size()] == '\n'))
        from = command.size();
    else
        from = std::min(capture.find_first_of("\r\n"), capture.size());
    if (from < capture.size() && capture[from] == '\r') ++from;
    if (from < capture.size() && capture[from] == '\n') ++from;
    std::string output(capture.substr(from));
    if (const std::string& name = echo.fileName; !name.empty()) {
        constexpr std::string_view kName = "<file>";
        for (std::size_t at = 0; (at = output.find(name, at)) != std::string::npos; at += kName.size())
            output.replace(at, name.size(), kName);
    }
    return output;
}

namespace {

// The formats whose languages cannot hold a line: the MP4 family keeps three letters packed in
// five bits each, MPEG-TS three bytes per language with commas between them.
bool LanguagesAreBounded(std::string_view inputLine) {
    constexpr std::string_view kHead = "Input #0, ";
    if (!inputLine.starts_with(kHead)) return false;
    const std::string_view formats = inputLine.substr(kHead.size(), inputLine.find(", from ") - kHead.size());
    return formats == "mov,mp4,m4a,3gp,3g2,mj2" || formats == "mpegts";
}

// The end of a stream line's label and its kind, "): Video: ", which only a stream line holds.
bool HoldsAStreamTail(std::string_view line) {
    for (std::size_t at = 0; (at = line.find("): ", at)) != std::string_view::npos; ++at) {
        const std::string_view rest = line.substr(at + 3);
        for (std::string_view kind : {"Audio: ", "Video: ", "Subtitle: ", "Data: ", "Attachment: ", "Unknown: "})
            if (rest.starts_with(kind)) return true;
    }
    return false;
}

}  // namespace

// Walks the lines once with two kinds of bad news: failure carries a reason for the user and ends
// the walk where it is found, while untrusted only marks the result, and the caller then reads the
// file through ffprobe instead. An open block is handled first, so tag lines indented under
// "Metadata:" do not reach the tests for durations, streams and refusals below.
AnalyseResult ReadAnalyse(std::string_view capture, const common::NameMap& audioNames,
                          const common::NameMap& videoNames, const CaptureEcho& echo) {
    AnalyseResult result;
    const std::string output = ToolOutput(capture, echo);
    std::int32_t streamNumber = 0;
    // The video record the lines under the last stream line belong to (its tags and side data).
    constexpr std::size_t kNoVideo = std::numeric_limits<std::size_t>::max();
    std::size_t lastVideo = kNoVideo;
    // An open "Metadata:" or "Side data:" block: its lines are indented deeper than its head.
    enum class Block { None, Metadata, SideData } block = Block::None;
    std::size_t blockIndent = 0;
    bool boundedLanguages = false;
    std::int32_t nextNumber = 0;         // stream lines come numbered 0, 1, 2, ...
    std::vector<bool> languageShown;     // by stream line
    bool streamsBegun = false;           // a "Stream #" line was seen, whole or not

    for (std::string_view line : CaptureLines(output)) {
        const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
        const std::string_view body = line.substr(indent);
        const bool inBlock = block != Block::None && indent > blockIndent;
        // Where a stream line's tail lands on another line, a language broke that line.
        if (HoldsAStreamTail(body) && (inBlock || !SplitStreamLine(body))) result.untrusted = true;

        if (inBlock && !body.empty()) {
            if (lastVideo != kNoVideo) {
                StreamRecord& video = result.streams[lastVideo];
                const auto colon = body.find(':');
                // "rotate          : 90" has blanks before its colon, and the comparison needs
                // them gone. When both a tag and a display matrix are present, the one printed
                // later stands.
                const std::string key = common::trimBlanks(body.substr(0, colon));
                if (block == Block::SideData && key == "displaymatrix")
                    video.Rotation = DisplayMatrixRotation(body);
                else if (block == Block::Metadata && key == "rotate" && colon != std::string_view::npos)
                    video.Rotation = RotateTagRotation(body.substr(colon + 1));
            }
            continue;
        }
        block = Block::None;
        if (body == "Metadata:" || body == "Side data:") {
            block = body == "Metadata:" ? Block::Metadata : Block::SideData;
            blockIndent = indent;
            continue;
        }

        // Block heads have already continued above, so "Metadata:" and "Side data:" under one
        // video line both still refer to it; another line outside a block ends that.
        lastVideo = kNoVideo;
        if (body.starts_with("Input #")) {
            if (!result.inputSeen) boundedLanguages = LanguagesAreBounded(body);
            result.inputSeen = true;
        } else if (body.starts_with("Duration:")) {
            // ffmpeg writes the duration above the streams: one below them is a tag's text.
            if (streamsBegun) {
                result.untrusted = true;
                continue;
            }
            if (const auto comma = body.find(','); comma != std::string_view::npos) {
                result.duration = TimeValue(common::trimBlanks(body.substr(9, comma - 9)));
            }
            if (result.duration == 0) {
                result.failure = kIncompleteFileText;
                break;
            }
            if (const auto startAt = body.find(", start: "); startAt != std::string_view::npos) {
                const std::string_view rest = body.substr(startAt + 9);
                result.startTime = static_cast<float>(NumericValue(rest.substr(0, rest.find(','))));
            }
        } else if (body.starts_with("Stream #")) {
            streamsBegun = true;
            const std::optional<StreamLine> stream = SplitStreamLine(body);
            if (!stream) {
                result.untrusted = true;
                continue;
            }
            // One file is probed, so the input is 0 and the numbers run on by one. An odd value
            // marks the result, and the walk goes on from the number seen.
            if ((stream->language && !IsPlausibleLanguage(*stream->language)) || stream->input != 0 ||
                stream->number != nextNumber)
                result.untrusted = true;
            nextNumber = stream->number + 1;
            languageShown.push_back(stream->language.has_value());
            streamNumber = StreamNumber(body, 0);
            if (stream->kind == "Audio") {
                StreamRecord record = ReadAudioPart(stream->description, audioNames);
                record.Index = streamNumber;
                if (IsUnsupportedAudio(record.Compression))
                    result.droppedAudio.push_back(record.Compression);
                else
                    result.streams.push_back(std::move(record));
            } else if (stream->kind == "Video") {
                StreamRecord record = ReadVideoPart(stream->description, videoNames);
                record.Index = streamNumber;
                // Cover art leaves lastVideo unset, so a rotation noted under it does not turn
                // another video.
                if (contains(stream->description, "(attached pic)")) {
                    result.attachedPictures.push_back({record.Index, record.Width, record.Height});
                } else {
                    result.streams.push_back(std::move(record));
                    lastVideo = result.streams.size() - 1;
                }
            }
        } else if (IsRefusal(body)) {
            // ffmpeg refuses a file before it lists its streams: a refusal below them is a tag's text.
            if (streamsBegun) {
                result.untrusted = true;
                continue;
            }
            result.failure = kUnsupportedFormatText;
            break;
        }
    }
    // Without an "Input #" line there is no description to use; this replaces a reason set
    // earlier.
    if (!result.inputSeen) result.failure = kUnsupportedFormatText;
    // A language with a line break in it can make one stream line look like two whole ones.
    // Earlier in the list the next line would then repeat a number and be noticed above; at the
    // end nothing follows. So, unless the format limits its languages, a last stream line with a
    // language and at least one more such line are enough to ask ffprobe: true, true marks the
    // result, while true, false does not.
    if (!boundedLanguages && languageShown.size() >= 2 && languageShown.back() &&
        std::count(languageShown.begin(), languageShown.end(), true) >= 2)
        result.untrusted = true;
    return result;
}

void RemoveUnusableVideo(std::vector<StreamRecord>& streams) {
    // Audio records stay whatever their fields hold. A video rate of exactly 250 stays, as does
    // the 0 of an unknown one, while 1000 goes.
    std::erase_if(streams, [](const StreamRecord& r) {
        return r.Type == kVideoStream && (r.Width <= 0 || r.Height <= 0 || r.FPS > 250);
    });
}

}  // namespace korvel::probe
