#pragma once
// Reading ffmpeg's description of a media file ("ffmpeg -i"): the duration, the start time and one
// record per audio or video stream line. Pure text work, apart from running the tool, so every
// rule can be tried on captured text.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "player/common/name_map.h"
#include "player/probe/source.h"

namespace korvel::probe {

inline constexpr const char* kUnsupportedFormatText = "Unsupported file format or the file is corrupted.";
inline constexpr const char* kIncompleteFileText = "File may be incomplete or corrupted.";
inline constexpr const char* kUnreadableInformationText = "The media information could not be read.";
inline constexpr const char* kNoStreamsText = "The file holds no audio or video stream.";

// A number the tool printed that cannot be read; ends the probe as a failure.
class UnreadableInformation : public std::runtime_error {
public:
    UnreadableInformation() : std::runtime_error(kUnreadableInformationText) {}
};

// The leading decimal number of a text ("25.00 fps(r)" gives 25, "abc" and "" give 0).
double NumericValue(std::string_view text);
// The leading number of a text as an integer, halves to even ("240 [SAR 1:1 DAR 4:3]" gives 240).
// Throws UnreadableInformation when the text does not begin with a number or it is out of range.
std::int32_t IntegerValue(std::string_view text);
// "HH:MM:SS.ss" in seconds, to the hundredth (a one-frame clip lasts 00:00:00.04); "N/A" gives 0.
float TimeValue(std::string_view text);
// A frame rate as ffmpeg writes it: "29.97 fps", "25.00 fps(r)", "1k fps" (1000); 0 without one.
float FrameRate(std::string_view part);

// Splits a stream description at ", " outside parentheses and brackets, so that
// "yuv420p(tv, progressive)" and "320x240 [SAR 1:1 DAR 4:3]" stay one part each.
std::vector<std::string> SplitParts(std::string_view text);
// "aac (LC) (mp4a / 0x6134706D)" gives "aac": the codec's own name, before its notes. A codec
// ffmpeg cannot name is printed "none (4[18][0][0] / 0x1234)" today and was printed by its tag
// alone by older builds; its name is that tag, "4[18][0][0] / 0x1234", as older builds wrote it.
std::string CodecName(std::string_view part);
// Channels of a layout ("stereo", "5.1(side)", "5:1", "6 channels"); 5 is counted as 6.
std::int32_t ChannelCount(std::string_view part);
// libVLC cannot play these; such audio streams are left out of the file's entry.
bool IsUnsupportedAudio(const std::string& compression);

// The text after "Audio: " / "Video: ". Parts a line lacks leave their fields at 0.
StreamRecord ReadAudioPart(std::string_view text, const common::NameMap& audioNames);
StreamRecord ReadVideoPart(std::string_view text, const common::NameMap& videoNames);

// Degrees counterclockwise the picture is turned for display, 0 to 359: the display matrix of
// today's ffmpeg ("displaymatrix: rotation of -90.00 degrees") or the older "rotate" tag (clockwise).
std::int32_t DisplayMatrixRotation(std::string_view sideData);
std::int32_t RotateTagRotation(std::string_view value);

// The stream number of a "Stream #" line: "#0.1" (older ffmpeg, one digit) or "#0:12[0x2](und)".
std::int32_t StreamNumber(std::string_view line, std::size_t streamAt);

// A language as ffmpeg prints it in a stream's label: a code of two or three letters with
// optional subtags ("eng", "pt-BR", "zh-Hant-TW"), or several codes ("eng,fre"). Anything else
// is the file's own text that merely sits where a language goes.
bool IsPlausibleLanguage(std::string_view text);

// A "Stream #" line split where ffmpeg wrote its parts: "Stream #0:1[0x2](eng): Audio: aac, ...".
// The description ffmpeg writes after the kind holds no ": ", so the kind is the word before the
// line's last ": "; the language, which ffmpeg prints inside the label and which may hold any
// text, is whatever lies between the label's parentheses, and cannot move the kind.
struct StreamLine {
    std::int32_t input = 0;   // the number before ":" (or "."), always 0 for one input
    std::int32_t number = 0;  // the stream's number within its input, all digits of it
    std::optional<std::string_view> language;  // none when the label has no parentheses
    std::string_view kind;         // "Audio", "Video", "Subtitle", "Data", "Attachment", "Unknown"
    std::string_view description;  // after "<kind>: "
};
// Nothing when the line is not a whole stream line of that shape.
std::optional<StreamLine> SplitStreamLine(std::string_view body);

// A message of ffmpeg's that refuses the file: "Unknown format" (older builds) or "could not find
// codec parameters" in any letter case, unless it names a stream the player does not play
// (subtitles, data, attachments).
bool IsRefusal(std::string_view message);

// Splits a capture at LF, CR LF or a lone CR; the line ends are not part of the lines.
std::vector<std::string_view> CaptureLines(std::string_view capture);

// What a capture holds besides the tool's own words: the command line the runner wrote first,
// and the file's name, which the tool repeats ("Input #0, mov, from '<name>':", "<name>: ...").
struct CaptureEcho {
    std::string commandLine;  // ToolCommand::text() of the run; empty: the capture's first line
    std::string fileName;     // the file argument as the tool got it; empty: not replaced
};

// The tool's own output in a capture: the echoed command line taken off (the exact command text
// when given, so a name holding a line break is taken off whole) and every mention of the file's
// name replaced by "<file>". No name or command line is ever read as the tool's words.
std::string ToolOutput(std::string_view capture, const CaptureEcho& echo);

struct AnalyseResult {
    bool inputSeen = false;
    float duration = 0;  // seconds, from the last duration line with a value
    float startTime = 0;
    std::vector<StreamRecord> streams;      // in the order of the stream lines
    std::vector<AttachedPicture> attachedPictures;  // cover art: "(attached pic)" video streams
    std::vector<std::string> droppedAudio;  // unsupported audio formats, in order of the lines
    std::optional<std::string> failure;     // a recognised failure, as the user reads it
    // The text alone cannot tell the file's streams for sure (see ReadAnalyse): the streams, the
    // duration and the start are to be learnt from a structured source instead.
    bool untrusted = false;
};

// Reads a capture of "ffmpeg -i" (its echo taken off by ToolOutput). Streams, the duration and
// the start come only from the lines ffmpeg writes for them: lines that begin, after their
// indentation, with "Input #", "Duration:" or "Stream #". Refusals come only from ffmpeg's own
// messages, never from those lines nor from a "Metadata:" block (tags) or a "Side data:" block.
// Throws UnreadableInformation for a number that cannot be read.
//
// A stream's language is printed raw inside its line, line breaks included, so a tag can pass
// for lines of ffmpeg's own. The result is marked untrusted where that may have happened: a
// "Stream #" line that does not split, a language that is no plausible code, stream numbers
// out of order, a stream line's tail ("): Video: ") on any other line, a duration or a refusal
// after the streams, and, where the file's format keeps languages as free text (not MP4's
// packed codes or MPEG-TS's three bytes), a language on the last stream line and on another one:
// a language holding a line break shows as two such lines, the second one's stream made up.
AnalyseResult ReadAnalyse(std::string_view capture, const common::NameMap& audioNames,
                          const common::NameMap& videoNames, const CaptureEcho& echo = {});

// Video records that cannot be shown: no size, or a frame rate no display runs at.
void RemoveUnusableVideo(std::vector<StreamRecord>& streams);

}  // namespace korvel::probe
