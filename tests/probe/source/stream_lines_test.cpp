// Reading ffmpeg's description of a file: the output of older ffmpeg builds ("#0.1", four-part
// audio lines, "5:1") and of today's (notes in parentheses and brackets, channel layouts).

#include "player/probe/stream_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player/common/name_map.h"
#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

// Checks how ffmpeg's text becomes stream records, durations, failures and doubts about the text.
// Most tests build a capture from lines, pass it to ReadAnalyse and compare the result, with
// ExpectStreams matching the records one by one; others call the small parsing helpers directly.
// The StreamLines fixture uses a few hand-made codec names, while TodaysFfmpeg reads the shipped
// name maps and stored captures. A capture has to begin with the command line, because ReadAnalyse
// takes that off as an echo before it reads anything.
std::string Capture(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The first line of a capture is dropped as the runner's echo. A test that left this out would
// lose its "Input" line instead, and the reading would end as an unsupported format.
const std::string kCommand = "/opt/korvel/ffmpeg -i /media/film.avi -analyzeduration 30000";
// A capture without an "Input" line is refused as unsupported, so a case that expects streams or a
// duration needs this line or one like it.
const std::string kInput = "Input #0, avi, from '/media/film.avi':";

// Filled by position in the tables, so the order of the fields matters. Audio rows write three
// zeros for width, height and fps before the bit rate: 0, 0, 0, 128, 2, 44100 means 128 kb/s, two
// channels, 44100 Hz. Trailing values left out are zero, which is also what a record holds for a
// part its line lacks.
struct Expected {
    std::int32_t type, index;
    std::string compression;
    std::int32_t width = 0, height = 0;
    float fps = 0;
    std::int32_t bitRate = 0, channels = 0, sampleRate = 0;
};

void ExpectStreams(const std::vector<StreamRecord>& actual, const std::vector<Expected>& expected) {
    // Ends this function when the counts differ, so the loop can't index past the end of the
    // actual records. The calling test still goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("stream " + std::to_string(i));
        const StreamRecord& a = actual[i];
        const Expected& e = expected[i];
        EXPECT_EQ(a.Type, e.type);
        EXPECT_EQ(a.Index, e.index);
        EXPECT_EQ(a.Compression, e.compression);
        EXPECT_EQ(a.Width, e.width);
        EXPECT_EQ(a.Height, e.height);
        // Frame rates such as 29.97 have no exact float, so they are compared with a small
        // tolerance rather than for equality.
        EXPECT_FLOAT_EQ(a.FPS, e.fps);
        EXPECT_EQ(a.BitRate, e.bitRate);
        EXPECT_EQ(a.Channels, e.channels);
        EXPECT_EQ(a.SampleRate, e.sampleRate);
    }
}

// GoogleTest builds a new fixture for each test, so the maps start out the same every time. The
// keys are codec names as ffmpeg writes them, the values the display names that end up in
// Compression. Some entries exist for UnsupportedAudioIsLeftOut, where the streams are dropped
// under their display names.
class StreamLines : public ::testing::Test {
protected:
    StreamLines() {
        audio.add("mp3", "MPEG Audio Layer 3");
        audio.add("wmav3", "Windows Media Audio v9");
        audio.add("wmapro9", "Windows Media Audio Professional v9");
        audio.add("oddity", "Some / Other");
        audio.add("12", "twelve");  // a number key never matches
        video.add("mpeg4", "MPEG-4 Part 2");
    }
    // Passes no echo, so the first of the lines is taken for the command, whatever it holds.
    AnalyseResult Read(std::initializer_list<std::string> lines) {
        return ReadAnalyse(Capture(lines), audio, video);
    }
    common::NameMap audio, video;
};

// The description of one film, as older ffmpeg builds printed it.
TEST_F(StreamLines, OlderFfmpegFilm) {
    // The 90 seconds are 1 * 60 + 30. Each stream takes its bit rate from its own line, 1000 and
    // 128 kb/s; the 1135 kb/s of the whole file goes into neither record.
    const AnalyseResult r =
        Read({kCommand, kInput, "  Duration: 00:01:30.00, start: 0.000000, bitrate: 1135 kb/s",
              "    Stream #0.0: Video: mpeg4, yuv420p, 640x480, 1000 kb/s, 25.00 fps(r)",
              "    Stream #0.1: Audio: mp3, 44100 Hz, stereo, 128 kb/s"});
    EXPECT_FALSE(r.failure);
    EXPECT_FLOAT_EQ(r.duration, 90);
    EXPECT_FLOAT_EQ(r.startTime, 0);
    ExpectStreams(r.streams, {{kVideoStream, 0, "MPEG-4 Part 2", 640, 480, 25, 1000},
                              {kAudioStream, 1, "MPEG Audio Layer 3", 0, 0, 0, 128, 2, 44100}});
}

// One stream line each; how its parts are read.
TEST_F(StreamLines, StreamLineParts) {
    struct Case {
        const char* line;
        Expected stream;
    };
    // Most rows pin one rule. A fourth audio part that is no bit rate, such as "s16", leaves
    // BitRate 0, and the rate may follow as the fifth. "25 tbr" is no frame rate, so FPS stays 0
    // unless an "fps" part is there. "5 channels", "5.0(side)" and "5:1" all count as 6 channels,
    // while "3 channels" stays 3. The number after "#0." and "#0:" is read differently: "#0.12"
    // gives Index 1, "#0:12" gives 12. Codecs without a map entry, such as "h264" here, keep
    // ffmpeg's name.
    const Case cases[] = {
        // Older ffmpeg.
        {"Stream #0.1: Audio: mp3, 22050 Hz, mono, 64 kb/s",
         {kAudioStream, 1, "MPEG Audio Layer 3", 0, 0, 0, 64, 1, 22050}},
        {"Stream #0.1: Audio: ac3, 48000 Hz, 5:1, 448 kb/s",
         {kAudioStream, 1, "ac3", 0, 0, 0, 448, 6, 48000}},
        {"Stream #0.1: Audio: pcm, 48000 Hz, 5 channels, 448 kb/s",
         {kAudioStream, 1, "pcm", 0, 0, 0, 448, 6, 48000}},
        {"Stream #0.1: Audio: pcm, 48000 Hz, 6 channels, s16",
         {kAudioStream, 1, "pcm", 0, 0, 0, 0, 6, 48000}},
        {"Stream #0.1: Audio: mp3, 44100 Hz, stereo, s16, 128 kb/s",
         {kAudioStream, 1, "MPEG Audio Layer 3", 0, 0, 0, 128, 2, 44100}},
        {"Stream #0.2: Video: mpeg4, yuv420p, 640x480 [PAR 1:1 DAR 4:3], 25.00 fps(r)",
         {kVideoStream, 2, "MPEG-4 Part 2", 640, 480, 25}},
        {"Stream #0.0: Video: msmpeg4, 320x240, 29.97 fps(r)",
         {kVideoStream, 0, "msmpeg4", 320, 240, 29.97f}},
        {"Stream #0.0: Video: mpeg4, pal8, 320x240, 12 kb/s",
         {kVideoStream, 0, "MPEG-4 Part 2", 320, 240, 0, 12}},
        {"Stream #0.12: Audio: mp3, 44100 Hz, mono",
         {kAudioStream, 1, "MPEG Audio Layer 3", 0, 0, 0, 0, 1, 44100}},
        // Today's ffmpeg.
        {"Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, 5.1(side), fltp, 341 kb/s "
         "(default)",
         {kAudioStream, 1, "aac", 0, 0, 0, 341, 6, 44100}},
        {"Stream #0:12[0x2]: Audio: opus, 48000 Hz, 7.1, fltp",
         {kAudioStream, 12, "opus", 0, 0, 0, 0, 8, 48000}},
        {"Stream #0:3: Audio: flac, 96000 Hz, 3 channels (FL+FR+LFE), s32 (24 bit)",
         {kAudioStream, 3, "flac", 0, 0, 0, 0, 3, 96000}},
        {"Stream #0:3: Audio: eac3, 48000 Hz, 5.0(side), fltp, 640 kb/s",
         {kAudioStream, 3, "eac3", 0, 0, 0, 640, 6, 48000}},
        {"Stream #0:1: Audio: aac, stereo, fltp", {kAudioStream, 1, "aac", 0, 0, 0, 0, 2, 0}},
        {"Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, mono, fltp, 64 kb/s",
         {kAudioStream, 1, "MPEG Audio Layer 3", 0, 0, 0, 64, 1, 44100}},
        {"Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
         "1920x1080 [SAR 1:1 DAR 16:9], 4500 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)",
         {kVideoStream, 0, "h264", 1920, 1080, 29.97f, 4500}},
        {"Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 320x240 [SAR 1:1 DAR "
         "4:3], 343 kb/s, "
         "25 fps, 25 tbr, 25 tbn",
         {kVideoStream, 0, "MPEG-4 Part 2", 320, 240, 25, 343}},
        {"Stream #0:0: Video: hevc (Main 10), nv12(tv), 3840x2160, 60 fps",
         {kVideoStream, 0, "hevc", 3840, 2160, 60}},
        {"Stream #0:0: Video: rawvideo (Y800 / 0x30303859), gray, 64x48, 25 tbr",
         {kVideoStream, 0, "rawvideo", 64, 48, 0}},
        // Today's ffmpeg writes the aspect note as a part of its own (WebM, WMV, ASF, 3GP).
        {"Stream #0:0: Video: vp8, yuv420p(tv, progressive), 64x48, SAR 1:1 DAR 4:3, 25 fps, 25 tbr, 1k tbn",
         {kVideoStream, 0, "vp8", 64, 48, 25}},
        {"Stream #0:0: Video: wmv2 (WMV2 / 0x32564D57), yuv420p, 64x48, SAR 1:1 DAR 4:3, 25 fps, 25 tbr, 1k tbn",
         {kVideoStream, 0, "wmv2", 64, 48, 25}},
        {"Stream #0:0[0x1](und): Video: h263 (s263 / 0x33363273), yuv420p(progressive), 176x144 [SAR 12:11 DAR "
         "4:3], 263 kb/s, SAR 1:1 DAR 11:9, 15 fps, 15 tbr, 15360 tbn (default)",
         {kVideoStream, 0, "h263", 176, 144, 15, 263}},
        {"Stream #0:0: Video: h264, yuv420p, 64x48, 23.98 fps, 23.98 tbr, 1k tbn",
         {kVideoStream, 0, "h264", 64, 48, 23.98f}},
        // Whole thousands are written with a "k".
        {"Stream #0:0: Video: rawvideo, yuv420p, 64x48, 1k fps, 1k tbr, 1k tbn",
         {kVideoStream, 0, "rawvideo", 64, 48, 1000}},
        {"Stream #0:0: Video: mpeg4, yuv420p, 64x48, 10 tbr", {kVideoStream, 0, "MPEG-4 Part 2", 64, 48, 0}},
        // Parts a line lacks are absent values.
        {"Stream #0:0: Video: mpeg4, yuv420p", {kVideoStream, 0, "MPEG-4 Part 2"}},
        {"Stream #0:0: Video: ", {kVideoStream, 0, ""}},
        {"Stream #0:1: Audio: mp3", {kAudioStream, 1, "MPEG Audio Layer 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The table leaves out the indent that stream lines have in ffmpeg's output, so it is put
        // back here. There is no duration line, which is no failure in itself.
        const AnalyseResult r = Read({kCommand, kInput, std::string("    ") + c.line});
        EXPECT_FALSE(r.failure);
        // Comparing with a list of one also shows that no part or note of the line was taken for a
        // second stream.
        ExpectStreams(r.streams, {c.stream});
    }
}

// The accepted codes start with two or three letters. Further subtags follow a "-" and may be
// longer or hold digits, as "Hant" and "1996" do, and several codes may be joined by commas.
TEST(StreamLineHelpers, Languages) {
    for (const char* code : {"eng", "und", "en", "ENG", "pt-BR", "zh-Hant-TW", "sr-Latn-RS", "eng,fre", "de-1996"})
        EXPECT_TRUE(IsPlausibleLanguage(code)) << code;
    // One letter is too short and seven are too many for the first part, and a subtag of nine
    // letters is refused. Empty pieces before, between or after separators are refused as well, as
    // are an underscore, a space, a colon or a bracket. The last two are what text that imitates a
    // stream line would need.
    for (const char* text : {"", "x", "english", "e1g", "en-", "-en", "en--US", "eng,", ",eng", "en_US", "eng)",
                             "x: Video: h264", "eng): Audio: mp3", "en-abcdefghi", "a b"})
        EXPECT_FALSE(IsPlausibleLanguage(text)) << text;
}

// The kind is found where ffmpeg wrote it, whatever a language holds: its description never
// holds ": ", so the kind is the word before the line's last ": ".
TEST(StreamLineHelpers, SplitStreamLines) {
    struct Case {
        const char* body;
        std::int32_t number;
        // No value means the line has no parentheses after the number; an empty string means it
        // has "()". The two have to stay apart.
        std::optional<std::string> language;
        std::string kind, description;
    };
    // Traced for "Stream #0:0(x): Audio: mp3, ... (y): Video: h264, ...": the last ": " stands
    // before "h264", so the kind is "Video". The language is everything from the first "(" to the
    // ")" before that kind, which takes in the whole "Audio: mp3" text. Reading from the left
    // would have found an audio stream instead.
    const Case cases[] = {
        {"Stream #0:1[0x2](und): Audio: aac (LC), 44100 Hz", 1, "und", "Audio", "aac (LC), 44100 Hz"},
        {"Stream #0.12: Audio: mp3", 12, std::nullopt, "Audio", "mp3"},
        {"Stream #0:0: Video: ", 0, std::nullopt, "Video", ""},
        {"Stream #0:1(x: Video: h264, yuv420p, 1920x1080, 25 fps): Audio: vorbis, 44100 Hz", 1,
         "x: Video: h264, yuv420p, 1920x1080, 25 fps", "Audio", "vorbis, 44100 Hz"},
        {"Stream #0:0(x): Audio: mp3, 8000 Hz, mono, s16p, 8 kb/s (y): Video: h264, yuv420p, 1920x1080, 25 fps", 0,
         "x): Audio: mp3, 8000 Hz, mono, s16p, 8 kb/s (y", "Video", "h264, yuv420p, 1920x1080, 25 fps"},
        {"Stream #0:2(): Subtitle: subrip", 2, "", "Subtitle", "subrip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto line = SplitStreamLine(c.body);
        // Leaves the test here when the line was refused, since the checks below dereference the
        // result.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->number, c.number);
        // Copies the language into a std::string so both sides have the same type, and keeps "no
        // language" distinct from an empty one.
        EXPECT_EQ(line->language ? std::optional<std::string>(*line->language) : std::nullopt, c.language);
        EXPECT_EQ(line->kind, c.kind);
        EXPECT_EQ(line->description, c.description);
    }
    // Each of these breaks one rule of the form: a bracket left open, no kind or no ": " after it,
    // no stream number, an empty id in "[0x]", text between ")" and ":", a kind that isn't known,
    // a missing space before the kind, or a space before the language.
    for (const char* broken : {"Stream #0:1(x", "Stream #0:1(eng)", "Stream #0:1: Audio", "Stream #:1: Audio: mp3",
                               "Stream #0:1[0x]: Audio: mp3", "Stream #0:1(eng)x: Audio: mp3",
                               "Stream #0:1: Sound: mp3", "Stream #0:1:Audio: mp3", "Stream #0:1 (eng): Audio: mp3"})
        EXPECT_FALSE(SplitStreamLine(broken)) << broken;
}

// A language can hold any text, line breaks included. Where the text alone may mislead, the
// result says so, and the caller asks a structured source; the streams a sound line shows are
// right either way.
TEST_F(StreamLines, LanguageTagsThatHoldStreamLineText) {
    // The container named in the input line bears on the doubt. The MP4 case with two languages
    // expects none, while the Matroska case with two languages does, though both hold well-formed
    // codes.
    const std::string matroska = "Input #0, matroska,webm, from 'x':";
    const std::string mp4 = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x':";
    // Gives one second, which every case must still report, also the one that has a second
    // "Duration:" line below a stream line.
    const std::string duration = "  Duration: 00:00:01.00, start: 0.000000, bitrate: 287 kb/s";
    const std::string film = "  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 25 fps";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // Expected value of the flag that tells the caller to ask a structured source. It isn't a
        // failure: the test wants r.failure empty in each case.
        bool untrusted;
        std::vector<std::int32_t> types;  // of the streams read from the text
    };
    // Why two plausible Matroska languages are in doubt: the lines "Stream #0:1(eng): Audio: mp3,
    // 44100 Hz, stereo" and "Stream #0:2(eng): Audio: vorbis, ..." could be a single stream whose
    // language is "eng): Audio: mp3, 44100 Hz, stereo", a line break and "  Stream #0:2(eng". The
    // text alone can't tell. With one language on the last stream line there is no such second
    // reading, so that case expects no doubt. A gap in the numbers, 0 followed by 7, raises the
    // doubt in MP4 too.
    const Case cases[] = {
        {"a language before the kind",
         {matroska, duration, film,
          "  Stream #0:1(x: Video: h264, yuv420p, 1920x1080, 25 fps): Audio: vorbis, 44100 Hz, mono, fltp"},
         true, {kVideoStream, kAudioStream}},
        {"a language holding a whole kind",
         {matroska, duration,
          "  Stream #0:0(x): Audio: mp3, 8000 Hz, mono, s16p, 8 kb/s (y): Video: mpeg4, yuv420p, 160x120, 25 fps"},
         true, {kVideoStream}},
        {"a language broken over lines",
         {matroska, duration, "  Stream #0:0(x", "  Stream #0:5: Audio: aac, 44100 Hz, stereo",
          "): Video: mpeg4, yuv420p, 160x120, 25 fps"},
         true, {kAudioStream}},
        {"a second line that passes for a stream",
         {matroska, duration, film, "  Stream #0:1(eng): Audio: mp3, 44100 Hz, stereo",
          "  Stream #0:2(eng): Audio: vorbis, 44100 Hz, mono, fltp"},
         true, {kVideoStream, kAudioStream, kAudioStream}},
        {"the stream's tail inside a made-up tag block",
         {matroska, duration, "  Stream #0:0(eng): Audio: mp3, 44100 Hz, stereo", "    Metadata:",
          "      y): Video: mpeg4, yuv420p, 160x120, 25 fps"},
         true, {kAudioStream}},
        {"stream numbers out of order", {mp4, duration, film, "  Stream #0:7(eng): Audio: aac, 44100 Hz, stereo"},
         true, {kVideoStream, kAudioStream}},
        {"a duration and a refusal below the streams",
         {mp4, duration, "  Stream #0:0(x", "  Duration: 09:00:00.00, start: 7.000000", "Unknown format",
          "  (y): Audio: aac, 44100 Hz, stereo"},
         true, {}},
        // What ffmpeg writes for ordinary files is read without a second source.
        {"MP4 languages are three letters", {mp4, duration, "  Stream #0:0[0x1](und): Video: h264, yuv420p, 64x48, 25 fps",
                                             "  Stream #0:1[0x2](eng): Audio: aac, 44100 Hz, stereo"},
         false, {kVideoStream, kAudioStream}},
        {"one language in Matroska", {matroska, duration, film, "  Stream #0:1(eng): Audio: vorbis, 44100 Hz, stereo"},
         false, {kVideoStream, kAudioStream}},
        {"no language", {matroska, duration, film, "  Stream #0:1: Audio: vorbis, 44100 Hz, stereo"},
         false, {kVideoStream, kAudioStream}},
        {"tags that read like stream lines",
         {matroska, duration, film, "    Metadata:", "      title           : Stream #0:4: Audio: mp3, 8000 Hz",
          "      comment         : (x): Audio"},
         false, {kVideoStream}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These captures use a bare line feed, where Capture writes carriage return and line feed;
        // both have to read alike.
        std::string capture = kCommand + "\n";
        for (const std::string& line : c.lines) capture += line + "\n";
        const AnalyseResult r = ReadAnalyse(capture, audio, video);
        EXPECT_EQ(r.untrusted, c.untrusted);
        // The message is evaluated only when the check fails, which is when failure holds a value,
        // so the dereference is valid. The other tests that print *r.failure rely on the same.
        EXPECT_FALSE(r.failure) << *r.failure;
        // The case with "Duration: 09:00:00.00" below a stream line would give 32400 here if that
        // line replaced the first one.
        EXPECT_FLOAT_EQ(r.duration, 1);
        std::vector<std::int32_t> types;
        // Only the kinds are compared, in order. That shows which lines were accepted as streams;
        // how their parts are read is covered by StreamLineParts.
        for (const StreamRecord& record : r.streams) types.push_back(record.Type);
        EXPECT_EQ(types, c.types);
    }
}

TEST_F(StreamLines, RecognisedFailures) {
    struct Case {
        std::vector<std::string> lines;
        // No value means the capture must be accepted. Then the duration may still be 0, when no
        // line gave one.
        std::optional<std::string> failure;
        float duration;
    };
    // Copied into strings so the rows can turn them into optional values.
    const std::string unsupported = kUnsupportedFormatText, incomplete = kIncompleteFileText;
    // Two outcomes are told apart. A message that refuses the input, or no "Input" line at all,
    // gives the unsupported text; a duration line that yields no time above zero gives the
    // incomplete text, unless an earlier one gave a value. Hours aren't limited to two digits:
    // "100:00:01.00" is 100 * 3600 + 1 = 360001 seconds. The letter case of a message counts:
    // "Unknown format" refuses a file, "Ignoring unknown format" doesn't.
    const Case cases[] = {
        {{kCommand, "film.avi: Unknown format"}, unsupported, 0},
        {{kCommand, kInput, "[mpeg4 @ 0x1234] could not find codec parameters"}, unsupported, 0},
        {{kCommand, "film.avi: Invalid data found when processing input"}, unsupported, 0},
        {{kCommand}, unsupported, 0},
        {{kCommand, kInput, "  Duration: N/A, bitrate: N/A"}, incomplete, 0},
        {{kCommand, kInput, "  Duration: 00:00:00.00, start: 0.529089, bitrate: 2639 kb/s"}, incomplete, 0},
        // Hundredths count: a one-frame clip is no incomplete file.
        {{kCommand, kInput, "  Duration: 00:00:00.04, start: 0.000000, bitrate: 402 kb/s"}, std::nullopt, 0.04f},
        {{kCommand, kInput, "  Duration: no comma here"}, incomplete, 0},
        // A later duration line without a value keeps the earlier one.
        {{kCommand, kInput, "  Duration: 00:00:10.00, start: 0", "  Duration: later"}, std::nullopt, 10},
        // Without a duration line there is no duration, and that is no failure.
        {{kCommand, kInput}, std::nullopt, 0},
        {{kCommand, kInput, "  Duration: 00:01:23.45, start: 0.0"}, std::nullopt, 83.45f},
        {{kCommand, kInput, "  Duration: 100:00:01.00, start: 0.0"}, std::nullopt, 360001},
        // Today's ffmpeg writes "Could not ..." with a capital C.
        {{kCommand,
          "[wav @ 0x55] Could not find codec parameters for stream 0 (Audio: none (4[18][0][0] / 0x1234), 8000 "
          "Hz, 1 channels, 128 kb/s): unknown codec",
          kInput},
         unsupported, 0},
        {{kCommand, "<file>: could not find codec parameters"}, unsupported, 0},
        // ... but a stream the player does not play is no reason to refuse the file.
        {{kCommand,
          "[mpegts @ 0x55] Could not find codec parameters for stream 2 (Unknown: none ([6][0][0][0] / "
          "0x0006)): unknown codec",
          kInput, "  Duration: 00:00:10.00, start: 1.4"},
         std::nullopt, 10},
        // Messages of ffmpeg's that merely hold the words in other letter cases refuse nothing.
        {{kCommand, "[pcm_s16le @ 0x55] Ignoring unknown format 0x1234.", kInput, "  Duration: 00:00:01.00,"},
         std::nullopt, 1},
        // The failure stops the reading: the "Input" after it counts no more.
        {{kCommand, "x: Unknown format", kInput}, unsupported, 0},
        // The command line the runner wrote first is not the tool's output.
        {{"ffmpeg -i /media/Input/film.avi -analyzeduration 30000"}, unsupported, 0},
        {{"ffmpeg -i \"/media/Unknown format.avi\" -analyzeduration 30000", kInput}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Names the case by its last line, which is often the one that decides the outcome.
        SCOPED_TRACE(c.lines.back());
        std::string capture;
        for (const auto& line : c.lines) capture += line + "\r\n";
        const AnalyseResult r = ReadAnalyse(capture, audio, video);
        // Compares the optional values whole, so a wrong text fails as well as a missing or an
        // unexpected one.
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_FLOAT_EQ(r.duration, c.duration);
    }
}

TEST_F(StreamLines, BracketLinesAreMessages) {
    // A "[" line is a message of one of ffmpeg's parts: neither a stream nor a duration.
    const AnalyseResult r =
        Read({kCommand, kInput, "[avi @ 0x1] Stream #0.5: Video: mpeg4, yuv420p, 640x480, 25 fps",
              "[x]  Duration: N/A", "    Stream #0.0: Audio: mp3, 44100 Hz, stereo"});
    // Read as a duration line, "[x]  Duration: N/A" would have made this an incomplete file.
    EXPECT_FALSE(r.failure);
    // Only the audio line counts. The bracketed video line would otherwise come first, as Index 5
    // with 640x480.
    ExpectStreams(r.streams, {{kAudioStream, 0, "MPEG Audio Layer 3", 0, 0, 0, 0, 2, 44100}});
}

// Only the lines ffmpeg writes for the streams, the duration and the start are read as such, and
// only its messages refuse a file: never the tags of a "Metadata:" block, the command line the
// runner wrote first, or a file name the tool repeats.
TEST_F(StreamLines, TagsAndNamesAreNeverReadAsTheToolsWords) {
    // This line and the duration below are the only genuine ones in each case. Whatever the tags,
    // chapters or names say, the result has to be one 64x48 stream, 0.32 seconds long and starting
    // at 0.
    const std::string film = "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 64x48, 25 fps, 25 tbr, 1k tbn";
    const std::string duration = "  Duration: 00:00:00.32, start: 0.000000, bitrate: 60 kb/s";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // The command and the file name as the runner knows them. With {} neither is known, and
        // the first line is dropped as the echo, which is enough as long as the command holds no
        // line break.
        CaptureEcho echo;
    };
    const std::string named = "/m/n, comma, Audio: x.mp4";
    // Spreads the command over three lines. Dropping just the first would leave a 1920x1080 stream
    // line and an "Unknown format" line in the text, so this name can only be taken out by knowing
    // it. The input line repeats it, hence the replacement there.
    const std::string odd = "/m/a\n  Stream #0:7: Video: h264, yuv420p, 1920x1080, 25 fps\nUnknown format.mkv";
    // The tag lines copy each kind of line the reader looks for: streams, a duration of zero,
    // start times of 9 and 12.5, a second "Input" and the words of a refusal. Some stand in the
    // value after the colon, some in the tag's name, and some on continuation lines that have only
    // a colon in front. In the chapter case the real stream line comes after the tags, so skipping
    // a block must not swallow what follows it.
    const Case cases[] = {
        {"tags of the file",
         {kCommand, kInput, "  Metadata:", "    title           : Unknown format",
          "    comment         : Video: h264, yuv420p, 1920x1080, 25 fps",
          "    artist          : Could not find codec parameters",
          "    DESCRIPTION     : line", "                    :   Stream #0:7: Video: h264, yuv420p, 1920x1080, 25 fps",
          "                    : Duration: 00:00:00.00, start: 9", "    Input #1       : x", duration, film},
         {}},
        {"tags of a stream",
         {kCommand, kInput, duration, film, "    Metadata:", "      title           : Unknown format",
          "      Stream #0:3     : Audio: mp3, 44100 Hz, stereo", "      start: 12.5, and more"},
         {}},
        {"chapter titles",
         {kCommand, kInput, duration, "  Chapters:", "    Chapter #0:0: start 0.000000, end 0.320000",
          "      Metadata:", "        title           : Stream #0:4: Video: h264, yuv420p, 1920x1080, 25 fps",
          film},
         {}},
        {"a name in the command line and the input line",
         {"/usr/bin/ffmpeg -i \"" + named + "\" -analyzeduration 30000",
          "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + named + "':", duration, film},
         {"/usr/bin/ffmpeg -i \"" + named + "\" -analyzeduration 30000", named}},
        {"a name holding line breaks",
         {"/usr/bin/ffmpeg -i \"" + odd + "\" -analyzeduration 30000",
          "Input #0, matroska,webm, from '" + odd + "':", duration, film},
         {"/usr/bin/ffmpeg -i \"" + odd + "\" -analyzeduration 30000", odd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string capture;
        for (const std::string& line : c.lines) capture += line + "\r\n";
        const AnalyseResult r = ReadAnalyse(capture, audio, video, c.echo);
        EXPECT_FALSE(r.failure) << *r.failure;
        // An "Audio:" text in a tag or a name must not be reported as left-out audio either.
        EXPECT_TRUE(r.droppedAudio.empty());
        EXPECT_FLOAT_EQ(r.duration, 0.32f);
        EXPECT_FLOAT_EQ(r.startTime, 0);
        ExpectStreams(r.streams, {{kVideoStream, 0, "h264", 64, 48, 25}});
    }
}

TEST(StreamLineHelpers, ToolOutputTakesOffTheEcho) {
    EXPECT_EQ(ToolOutput("ffmpeg -i a\r\nInput #0\r\n", {}), "Input #0\r\n");
    EXPECT_EQ(ToolOutput("ffmpeg -i a\nb\r\nInput #0, from 'a\nb':\n", {"ffmpeg -i a\nb", "a\nb"}),
              "Input #0, from '<file>':\n");
    // A capture that does not begin with the command: its first line is the echo.
    EXPECT_EQ(ToolOutput("other\rrest", {"ffmpeg -i a", ""}), "rest");
    EXPECT_EQ(ToolOutput("only the command", {}), "");
    EXPECT_EQ(ToolOutput("", {"x", "y"}), "");
    EXPECT_EQ(ToolOutput("c\nxx xxx\n", {"c", "xx"}), "<file> <file>x\n");
}

TEST_F(StreamLines, UnsupportedAudioIsLeftOut) {
    const AnalyseResult r =
        Read({kCommand, kInput, "    Stream #0.0: Audio: wmav3, 44100 Hz, stereo, 128 kb/s",
              "    Stream #0.1: Audio: wmapro9 (foo), 44100 Hz, stereo",
              "    Stream #0.2: Audio: 0x0162, 44100 Hz, stereo",
              "    Stream #0.3: Audio: oddity, 44100 Hz, stereo",
              "    Stream #0:4: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo",
              "    Stream #0.5: Audio: 12, 8000 Hz, mono",
              // Today's ffmpeg, a WAV file of a format tag it does not know.
              "  Stream #0:6: Audio: none (4[18][0][0] / 0x1234), 8000 Hz, mono, 128 kb/s"});
    // Names come in the order of the lines, as the user would know them: the display name where
    // the map has one, otherwise the codec's tag. "wmapro9 (foo)" is found in the map because its
    // note is taken off first.
    EXPECT_EQ(r.droppedAudio,
              (std::vector<std::string>{"Windows Media Audio v9", "Windows Media Audio Professional v9",
                                        "0x0162", "Some / Other", "4[18][0][0] / 0x1234"}));
    // The streams that stay keep ffmpeg's own numbers, 4 and 5, although four streams before them
    // are gone. The "0x0055" in the note after "mp3" doesn't make that one unsupported, and "12"
    // is shown as written.
    ExpectStreams(r.streams, {{kAudioStream, 4, "MPEG Audio Layer 3", 0, 0, 0, 0, 2, 44100},
                              {kAudioStream, 5, "12", 0, 0, 0, 0, 1, 8000}});
}

// A cover ffmpeg lists as a video stream is no video; the rotation under a stream line turns it.
TEST_F(StreamLines, CoverArtAndRotation) {
    // Not const, because the rotation cases below assign their results to the same variable.
    AnalyseResult r = Read(
        {kCommand, "Input #0, mp3, from 'song.mp3':", "  Duration: 00:00:00.47, start: 0.050111, bitrate: 73 kb/s",
         "  Stream #0:0: Audio: mp3, 22050 Hz, mono, fltp, 32 kb/s",
         "  Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 300x200 [SAR 1:1 DAR 3:2], "
         "90k tbr, 90k tbn (attached pic)",
         "    Metadata:", "      comment         : Cover (front)"});
    EXPECT_FALSE(r.failure);
    ExpectStreams(r.streams, {{kAudioStream, 0, "MPEG Audio Layer 3", 0, 0, 0, 32, 1, 22050}});
    // Stops the test before the first element is read from an empty list.
    ASSERT_EQ(r.attachedPictures.size(), 1u);
    EXPECT_EQ(r.attachedPictures[0].Index, 1);
    EXPECT_EQ(r.attachedPictures[0].Width, 300);
    EXPECT_EQ(r.attachedPictures[0].Height, 200);

    struct Case {
        std::vector<std::string> under;  // the lines under the video stream line
        // In degrees, brought into the range from 0 up to 360.
        std::int32_t rotation;
    };
    // The display matrix is taken with its sign, so -90 becomes 360 - 90 = 270 and 90 stays 90.
    // The older "rotate" tag counts the other way round, so its 90 becomes 270. Both need the
    // right place: below the video stream's own line, inside its block, and as the entry itself
    // rather than as the text of a title.
    const Case cases[] = {
        {{"    Side data:", "      displaymatrix: rotation of -90.00 degrees"}, 270},
        {{"    Side data:", "      displaymatrix: rotation of 90.00 degrees"}, 90},
        {{"    Side data:", "      cpb: bitrate max/min/avg: 0/0/0", "      displaymatrix: rotation of 180.00 degrees"},
         180},
        {{"    Metadata:", "      rotate          : 90", "      handler_name    : VideoHandler"}, 270},  // ffmpeg 4
        // A title is no rotation, nor is a display matrix under another stream.
        {{"    Metadata:", "      title           : displaymatrix: rotation of -90.00 degrees"}, 0},
        {{"  Stream #0:1: Audio: aac, 44100 Hz, stereo", "    Side data:", "      displaymatrix: rotation of -90.00 degrees"},
         0},
        {{"    Side data:", "  displaymatrix: rotation of -90.00 degrees"}, 0},  // not under the head
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.under.back());
        std::string capture = kCommand + "\r\n" + kInput + "\r\n  Duration: 00:00:01.00, start: 0\r\n" +
                              "  Stream #0:0: Video: h264, yuv420p, 64x48, 25 fps\r\n";
        // Put directly after the video line, since a rotation belongs to the last stream line
        // above it. The case that starts with an audio line therefore leaves the video at 0.
        for (const std::string& line : c.under) capture += line + "\r\n";
        r = ReadAnalyse(capture, audio, video);
        ASSERT_FALSE(r.streams.empty());
        EXPECT_EQ(r.streams[0].Rotation, c.rotation);
    }
}

// A part that is there but can't be read is an error, unlike a missing part, which gives 0. The
// lines cover width, height, bit rate, sample rate, channel layout and time; 99999999999 is made
// of digits but doesn't fit a 32-bit integer.
TEST_F(StreamLines, UnreadableNumbersFailTheProbe) {
    for (const char* line : {
             "    Stream #0.0: Video: mpeg4, yuv420p, abcx480, 25 fps",
             "    Stream #0.0: Video: mpeg4, yuv420p, 640xabc, 25 fps",
             "    Stream #0.0: Video: mpeg4, yuv420p, 640x99999999999, 25 fps",
             "    Stream #0.0: Video: mpeg4, yuv420p, 640x480, many kb/s",
             "    Stream #0.1: Audio: mp3, fast Hz, stereo",
             "    Stream #0.1: Audio: mp3, 44100 Hz, surround",
             "    Stream #0.1: Audio: mp3, 44100 Hz, stereo, fltp, lots kb/s",
             "  Duration: 0a:bc:de.f0, start: 0",
             "  Duration: 00:0, start: 0",
         }) {
        // Each line gets a capture of its own, because the first exception ends the reading and
        // would hide the lines after it.
        EXPECT_THROW(Read({kCommand, kInput, line}), UnreadableInformation) << line;
    }
}

TEST(StreamLineHelpers, PartsKeepNotesTogether) {
    // The commas in "yuv420p(tv, bt709, progressive)" don't split, as they stand inside a bracket.
    // Split there, the size and the rate would move to later places in the list.
    EXPECT_EQ(
        SplitParts("h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 1920x1080 [SAR 1:1 DAR "
                   "16:9], 25 fps"),
        (std::vector<std::string>{"h264 (High) (avc1 / 0x31637661)", "yuv420p(tv, bt709, progressive)",
                                  "1920x1080 [SAR 1:1 DAR 16:9]", "25 fps"}));
    // The separator is a comma with a space after it, so "a,b" stays whole. In "c,, d" only the
    // second comma has a space behind it, and the first stays with the "c". A separator at the
    // very end leaves an empty last part.
    EXPECT_EQ(SplitParts("a,b, c,, d, "), (std::vector<std::string>{"a,b", "c,", "d", ""}));
    // An unclosed note runs to the end; a stray closing one does not open a negative depth.
    EXPECT_EQ(SplitParts("a (b, c"), (std::vector<std::string>{"a (b, c"}));
    EXPECT_EQ(SplitParts("a), b"), (std::vector<std::string>{"a)", "b"}));
    // Only the word before the first note is the codec's name, and that is the key looked up in
    // the name maps.
    EXPECT_EQ(CodecName("aac (LC) (mp4a / 0x6134706D)"), "aac");
    EXPECT_EQ(CodecName("0x0162"), "0x0162");
    // A codec today's ffmpeg cannot name goes by its tag, as older builds wrote it.
    EXPECT_EQ(CodecName("none (4[18][0][0] / 0x1234)"), "4[18][0][0] / 0x1234");
    EXPECT_EQ(CodecName("none"), "none");
}

TEST(StreamLineHelpers, ChannelLayouts) {
    // Layouts written with a point are summed: "2.1" gives 3, "7.1" gives 8, "22.2" gives 24. Five
    // channels are the exception and count as 6, both as "5.0" and as "5 channels". An ambisonic
    // layout of order n has (n + 1) squared channels, so order 1 gives 4. Notes in parentheses
    // change nothing.
    const std::pair<const char*, int> cases[] = {
        {"mono", 1},       {"stereo", 2},    {"2.1", 3},   {"3.0", 3},         {"quad", 4},
        {"4.0", 4},        {"5.0", 6},       {"5.1", 6},   {"5.1(side)", 6},   {"6 channels", 6},
        {"5 channels", 6}, {"5:1", 6},       {"6.1", 7},   {"7.1", 8},         {"7.1(wide)", 8},
        {"hexagonal", 6},  {"octagonal", 8}, {"22.2", 24}, {"ambisonic 1", 4}, {"2 channels (FL+LFE)", 2},
    };
    for (const auto& [layout, channels] : cases) EXPECT_EQ(ChannelCount(layout), channels) << layout;
    // An unknown layout throws instead of giving 0, which would look like a line without a layout.
    EXPECT_THROW(ChannelCount("surround"), UnreadableInformation);
}

TEST(StreamLineHelpers, Numbers) {
    // NumericValue reads the number at the front and ignores what follows it. Without any digits
    // it gives 0, where IntegerValue below throws.
    EXPECT_DOUBLE_EQ(NumericValue("25.00 fps(r)"), 25);
    EXPECT_DOUBLE_EQ(NumericValue(" 29.97"), 29.97);
    EXPECT_DOUBLE_EQ(NumericValue("-0.5,"), -0.5);
    EXPECT_DOUBLE_EQ(NumericValue("fps"), 0);
    EXPECT_DOUBLE_EQ(NumericValue(""), 0);
    EXPECT_EQ(IntegerValue("240 [SAR 1:1 DAR 4:3]"), 240);
    EXPECT_EQ(IntegerValue("2.5"), 2);  // halves to even
    EXPECT_EQ(IntegerValue("3.5"), 4);
    EXPECT_THROW(IntegerValue(""), UnreadableInformation);
    EXPECT_THROW(IntegerValue("."), UnreadableInformation);
    // One more than the largest 32-bit signed integer, 2147483647.
    EXPECT_THROW(IntegerValue("2147483648"), UnreadableInformation);
    // 1 * 60 + 23.45 = 83.45. The digits after the point are a decimal fraction of whatever
    // length, so "01.5" is one and a half seconds and "00.04" is four hundredths. "N/A" gives 0,
    // not an exception.
    EXPECT_FLOAT_EQ(TimeValue("00:01:23.45"), 83.45f);
    EXPECT_FLOAT_EQ(TimeValue("01:00:00.99"), 3600.99f);
    EXPECT_FLOAT_EQ(TimeValue("00:00:00.04"), 0.04f);
    EXPECT_FLOAT_EQ(TimeValue("00:00:01.5"), 1.5f);
    EXPECT_FLOAT_EQ(TimeValue("N/A"), 0);
    EXPECT_FLOAT_EQ(FrameRate("25 fps"), 25);
    EXPECT_FLOAT_EQ(FrameRate("29.97 fps(r)"), 29.97f);
    // The "k" multiplies by 1000, but only in a part that ends up as a frame rate: "90k tbn" below
    // is a time base and gives 0.
    EXPECT_FLOAT_EQ(FrameRate("1k fps"), 1000);
    EXPECT_FLOAT_EQ(FrameRate("2k fps"), 2000);
    EXPECT_FLOAT_EQ(FrameRate("90k tbn"), 0);
}

TEST(StreamLineHelpers, LineEnds) {
    // A carriage return with a line feed is one line end, and either of them alone is one too. Two
    // pairs in a row give one empty line, and a last line without an end is kept. The result holds
    // views, so the text has to outlive it, as these literals do.
    EXPECT_EQ(CaptureLines("a\r\nb\nc\rd\r\n\r\ne"),
              (std::vector<std::string_view>{"a", "b", "c", "d", "", "e"}));
    EXPECT_TRUE(CaptureLines("").empty());
}

TEST(StreamLineHelpers, UnusableVideoIsRemoved) {
    auto record = [](std::int32_t type, int width, int height, float fps) {
        StreamRecord r;
        r.Type = type;
        r.Width = width;
        r.Height = height;
        r.FPS = fps;
        return r;
    };
    // Two unusable records stand side by side at the front, which would show a removal that skips
    // the element after an erased one. A video goes when its width or its height is 0, or its rate
    // is above 250; exactly 250 stays. The audio record has no size either and stays, because the
    // rule is for video only.
    std::vector<StreamRecord> streams{
        record(kVideoStream, 0, 0, 25),      record(kVideoStream, 0, 0, 25),
        record(kAudioStream, 0, 0, 0),       record(kVideoStream, 640, 0, 25),
        record(kVideoStream, 640, 480, 251), record(kVideoStream, 640, 480, 250),
        record(kVideoStream, 0, 480, 25)};
    RemoveUnusableVideo(streams);
    ASSERT_EQ(streams.size(), 2u);
    // The survivors keep their order: the audio record first, then the 640x480 video at 250.
    EXPECT_EQ(streams[0].Type, kAudioStream);
    EXPECT_FLOAT_EQ(streams[1].FPS, 250);
}

// Today's ffmpeg (5.1) on files made with its own generators; see fixtures/make_fixtures.sh.
class TodaysFfmpeg : public ::testing::Test {
protected:
    // Takes only the map from what ReadMapFile returns. Whether the files were read completely is
    // checked in NameMapsNameNoUnsupportedAudio, so a damaged map file may first show up as wrong
    // names in the other tests.
    TodaysFfmpeg()
        : audio(common::ReadMapFile(KORVEL_DATA_DIR "/audiomaps.txt").map),
          video(common::ReadMapFile(KORVEL_DATA_DIR "/videomaps.txt").map) {}
    // Gives no echo, so the first line of the stored capture is dropped as the command.
    AnalyseResult Read(const std::string& fixture) {
        return ReadAnalyse(test::ReadBytes(std::string(KORVEL_SOURCE_FIXTURES "/") + fixture), audio, video);
    }
    common::NameMap audio, video;
};

// Files as they come cost no second tool run: none of today's captures is in doubt.
TEST_F(TodaysFfmpeg, OrdinaryFilesNeedNoSecondSource) {
    // Walks the folder instead of a list, so a newly added capture is checked without a change
    // here. The captures of files that are no media are included: a refused file must not raise
    // the doubt either.
    for (const auto& entry : std::filesystem::directory_iterator(KORVEL_SOURCE_FIXTURES)) {
        const std::string name = entry.path().filename();
        // The folder may hold other things than ffmpeg's captures, and those are passed over.
        if (!name.ends_with(".ffmpeg.txt")) continue;
        SCOPED_TRACE(name);
        EXPECT_FALSE(Read(name).untrusted);
    }
}

TEST_F(TodaysFfmpeg, GeneratedFiles) {
    struct Case {
        const char* fixture;
        float duration, start;
        std::vector<Expected> streams;
    };
    // Holds Index 0, so it fits only a file whose first stream is the audio. In both.mp4 the same
    // audio is stream 1 and is written out.
    const Expected aacStereo{kAudioStream, 0, "AAC", 0, 0, 0, 127, 2, 44100};
    // The names come from the shipped maps, so changing a display name there means changing it
    // here. The table shows what ReadAnalyse gives before any clean-up: fast.avi still has its
    // stream of 1000 frames a second, and rotated.mp4 its size of 96x48 as the line states it. The
    // normal and wide captures expect the same values, since Expected has no field for the aspect
    // ratio.
    const Case cases[] = {
        {"video.mp4.ffmpeg.txt", 2, 0, {{kVideoStream, 0, "H.264 / AVC", 320, 240, 25, 45}}},
        {"audio.m4a.ffmpeg.txt", 2, 0, {aacStereo}},
        {"both.mp4.ffmpeg.txt",
         2,
         0,
         {{kVideoStream, 0, "H.264 / AVC", 320, 240, 25, 45},
          {kAudioStream, 1, "AAC", 0, 0, 0, 127, 2, 44100}}},
        {"two_audio.mka.ffmpeg.txt",
         2.02f,
         0,
         {{kAudioStream, 0, "AAC", 0, 0, 0, 0, 1, 44100}, {kAudioStream, 1, "AAC", 0, 0, 0, 0, 1, 44100}}},
        {"surround.m4a.ffmpeg.txt", 2, 0, {{kAudioStream, 0, "AAC", 0, 0, 0, 341, 6, 44100}}},
        {"normal.mpg.ffmpeg.txt",
         2.01f,
         0.529089f,
         {{kVideoStream, 0, "MPEG-2 Video", 720, 576, 25},
          {kAudioStream, 1, "MPEG Audio Layer 2", 0, 0, 0, 384, 1, 44100}}},
        {"wide.mpg.ffmpeg.txt",
         2.01f,
         0.529089f,
         {{kVideoStream, 0, "MPEG-2 Video", 720, 576, 25},
          {kAudioStream, 1, "MPEG Audio Layer 2", 0, 0, 0, 384, 1, 44100}}},
        {"top_field_first.mpg.ffmpeg.txt", 2, 0.54f, {{kVideoStream, 0, "MPEG-2 Video", 720, 576, 25}}},
        {"avi_mp3.avi.ffmpeg.txt",
         2.04f,
         0,
         {{kVideoStream, 0, "MPEG-4 Part 2", 320, 240, 25, 343},
          {kAudioStream, 1, "MPEG Audio Layer 3", 0, 0, 0, 64, 1, 44100}}},
        // Neither audio nor video: no records (the probe refuses such a file).
        {"subtitles_only.mkv.ffmpeg.txt", 1, 0, {}},
        // The aspect note as a part of its own.
        {"clip.webm.ffmpeg.txt",
         0.41f,
         0,
         {{kVideoStream, 0, "VP8", 64, 48, 25}, {kAudioStream, 1, "Vorbis", 0, 0, 0, 0, 1, 22050}}},
        {"clip.wmv.ffmpeg.txt",
         0.49f,
         0,
         {{kVideoStream, 0, "Windows Media Video 8", 64, 48, 25},
          {kAudioStream, 1, "Windows Media Audio 2", 0, 0, 0, 128, 1, 22050}}},
        {"clip.3gp.ffmpeg.txt",
         0.4f,
         0,
         {{kVideoStream, 0, "H.263", 176, 144, 15, 263}, {kAudioStream, 1, "AAC", 0, 0, 0, 35, 1, 8000}}},
        // Tags that read like the tool's words.
        {"hostile_tags.mkv.ffmpeg.txt", 0.4f, 0, {{kVideoStream, 0, "H.264 / AVC", 64, 48, 25}}},
        // Short and shaped.
        {"one_frame.mp4.ffmpeg.txt", 0.04f, 0, {{kVideoStream, 0, "H.264 / AVC", 64, 48, 25, 235}}},
        {"rotated.mp4.ffmpeg.txt", 0.4f, 0, {{kVideoStream, 0, "H.264 / AVC", 96, 48, 25, 36}}},
        {"fast.avi.ffmpeg.txt", 0.05f, 0, {{kVideoStream, 0, "MPEG-4 Part 2", 64, 48, 1000}}},
        // The cover is no stream.
        {"cover.mp3.ffmpeg.txt", 0.47f, 0.050111f, {{kAudioStream, 0, "MPEG Audio Layer 3", 0, 0, 0, 32, 1, 22050}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const AnalyseResult r = Read(c.fixture);
        EXPECT_FALSE(r.failure) << *r.failure;
        EXPECT_TRUE(r.droppedAudio.empty());
        EXPECT_FLOAT_EQ(r.duration, c.duration);
        EXPECT_FLOAT_EQ(r.startTime, c.start);
        ExpectStreams(r.streams, c.streams);
    }
}

TEST_F(TodaysFfmpeg, CoverRotationAndSpeed) {
    const AnalyseResult cover = Read("cover.mp3.ffmpeg.txt");
    ASSERT_EQ(cover.attachedPictures.size(), 1u);
    EXPECT_EQ(cover.attachedPictures[0].Index, 1);
    EXPECT_EQ(cover.attachedPictures[0].Width, 64);
    // Uses at(0) so that a capture without streams fails with an exception instead of an invalid
    // read. The rotation is stored beside the size and doesn't swap it: GeneratedFiles expects
    // 96x48 from this same capture.
    EXPECT_EQ(Read("rotated.mp4.ffmpeg.txt").streams.at(0).Rotation, 90);
    EXPECT_EQ(Read("clip.webm.ffmpeg.txt").streams.at(0).Rotation, 0);
    // Above 250 frames a second no display shows it: the stream goes.
    AnalyseResult fast = Read("fast.avi.ffmpeg.txt");
    // ReadAnalyse itself keeps such a stream; the removal is a separate step that its caller has
    // to make.
    RemoveUnusableVideo(fast.streams);
    EXPECT_TRUE(fast.streams.empty());
}

TEST_F(TodaysFfmpeg, FilesThatAreNoMedia) {
    for (const char* fixture : {"random.bin.ffmpeg.txt", "empty.mp4.ffmpeg.txt", "truncated.mp4.ffmpeg.txt",
                                "folder.mp4.ffmpeg.txt", "unknown_tag.wav.ffmpeg.txt"}) {
        const AnalyseResult r = Read(fixture);
        // None of these may pass as an incomplete file, whose text would tell the user something
        // else.
        EXPECT_EQ(r.failure, std::optional<std::string>(kUnsupportedFormatText)) << fixture;
    }
    // Cut after 30 kB: what is left is 0.09 s of film, short but no incomplete file any more.
    const AnalyseResult truncated = Read("truncated.mpg.ffmpeg.txt");
    EXPECT_FALSE(truncated.failure);
    EXPECT_FLOAT_EQ(truncated.duration, 0.09f);
    // The zero for the video's frame rate is what a record holds when its line gives none. The
    // size and the audio are still read.
    ExpectStreams(truncated.streams, {{kVideoStream, 0, "MPEG-2 Video", 720, 576, 0},
                                      {kAudioStream, 1, "MPEG Audio Layer 2", 0, 0, 0, 384, 1, 44100}});
}

// libVLC plays every codec the maps name, so no display name may look unsupported.
TEST_F(TodaysFfmpeg, NameMapsNameNoUnsupportedAudio) {
    // The fixture's constructor ignores this flag, so here is where a map file that wasn't read to
    // the end is noticed.
    EXPECT_TRUE(common::ReadMapFile(KORVEL_DATA_DIR "/audiomaps.txt").complete);
    EXPECT_TRUE(common::ReadMapFile(KORVEL_DATA_DIR "/videomaps.txt").complete);
    for (const char* codec : {"aac",    "mp3",      "mp2",       "ac3",       "eac3",   "dts",   "flac",
                              "vorbis", "opus",     "pcm_s16le", "pcm_s24le", "pcm_u8", "wmav1", "wmav2",
                              "wmapro", "wmavoice", "alac",      "amr_nb",    "amr_wb", "truehd"}) {
        const auto name = audio.find(codec);
        // A missing entry ends the test, because the next line dereferences the name.
        ASSERT_TRUE(name) << codec;
        // The check runs on the display name, not on the codec. A map that called "wmav2" "Windows
        // Media Audio v9" would have its streams dropped, as happens to "wmav3" in
        // UnsupportedAudioIsLeftOut.
        EXPECT_FALSE(IsUnsupportedAudio(*name)) << codec << " -> " << *name;
    }
    // Video needs no more than an entry in the map.
    for (const char* codec : {"h264", "hevc", "mpeg4", "msmpeg4v2", "msmpeg4v3", "mpeg1video", "mpeg2video",
                              "vp8",  "vp9",  "av1",   "theora",    "wmv1",      "wmv2",       "wmv3",
                              "vc1",  "flv1", "h263",  "mjpeg",     "dvvideo",   "prores"})
        EXPECT_TRUE(video.find(codec)) << codec;
}

}  // namespace
}  // namespace korvel::probe
