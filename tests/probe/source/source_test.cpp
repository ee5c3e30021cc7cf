// clsSource: a whole probe over canned tool output (the tools themselves are faked), the stored
// form of its result and the text report.

#include "player/probe/source.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <regex>

#include "player/probe/stream_lines.h"
#include "player/probe/stream_report.h"
#include "tests/probe/riff/riff_writer.h"
#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

namespace fs = std::filesystem;

// The fakes are keyed by these paths: a test sets the output or the error of a program under its
// path, and CannedRunner looks it up by the first argument of the command. Nothing needs to exist
// there.
constexpr const char* kFfmpeg = "/opt/korvel/ffmpeg";
constexpr const char* kMpgtx = "/opt/korvel/mpgtx";
constexpr const char* kFfprobe = "/opt/korvel/ffprobe";

// Writes the canned output of each program into the capture file, as the real runner would;
// grabs write a small frame so no thumbnail message gets in the way.
struct CannedRunner : ToolRunner {
    // A program without an entry counts as one that printed nothing, because the lookup inserts an
    // empty string.
    std::map<std::string, std::string> output;  // by program path
    // A program listed here throws before its capture is written, so the probe gets the error and
    // no file.
    std::map<std::string, ToolError> failing;   // by program path
    // Set to false, the run reports success but leaves no capture file behind, which the probe has
    // to survive.
    bool writeCapture = true;
    // Commands are recorded before a canned error is thrown, so failed runs count too. The list
    // grows over all probes of one test; a test that counts the runs of a later probe clears it
    // first.
    std::vector<ToolCommand> piped;
    std::vector<ToolCommand> shell;
    std::vector<int> timeouts;

    bool RunPipedCommand(const ToolCommand& command, const std::string& captureFile,
                         const std::string& folder, int timeoutMs) override {
        // The piped tools are expected to be started without a folder of their own; a probe that
        // passes one fails here.
        EXPECT_EQ(folder, "");
        piped.push_back(command);
        timeouts.push_back(timeoutMs);
        if (auto it = failing.find(command.argv[0]); it != failing.end()) throw it->second;
        // The capture starts with the command itself and a CRLF, then the tool's words. The path
        // of the media file therefore stands in the capture even if the canned output leaves it
        // out, and the parser must not take that first line for tool output.
        if (writeCapture) test::WriteBytes(captureFile, command.text() + "\r\n" + output[command.argv[0]]);
        return true;
    }
    // Stands in for the thumbnail grab. It takes the last argument as the picture file and ignores
    // the size asked for, so a test can tell a picture read back from the file by its 90x68.
    bool RunShellCommand(const ToolCommand& command, bool, bool, int) override {
        shell.push_back(command);
        QImage frame(90, 68, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        // The format is given outright because the work file is named .jpg, and QImage would
        // otherwise choose the format from that suffix.
        frame.save(QString::fromStdString(command.argv.back()), "PNG");
        return true;
    }
};

// Ends each string with a newline, the last one included. A string may hold newlines of its own,
// which is how a forged line gets into the output.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Gives each test a fresh folder, runner and context. A test sets the canned output, calls
// GetVideoInformation, then checks the records, the context and what the runner recorded. The
// three work files lie in a subfolder of their own, apart from the media files, so that leftovers
// show up as a folder that is not empty.
class SourceProbe : public ::testing::Test {
protected:
    SourceProbe() {
        fs::create_directory(folder / "work");
        // The name tables are filled and the runner changed after ctx has been set up from them;
        // the tests count on the probe seeing those later changes.
        audioNames.add("mp3", "MPEG Audio Layer 3");
        audioNames.add("wmav3", "Windows Media Audio v9");
        videoNames.add("mpeg4", "MPEG-4 Part 2");
        ctx.ffmpeg = kFfmpeg;
        ctx.mpgtx = kMpgtx;
        ctx.ffprobe = kFfprobe;
        ctx.work = {(folder / "work/analyse.txt").string(), (folder / "work/mpgtx.txt").string(),
                    (folder / "work/img.jpg").string()};
        ctx.caption = "Korvel Test";
        // An unusual value, so that finding it in the runner's record proves that it came from the
        // context.
        ctx.probeTimeoutMs = 1234;
        // An old report is in place before the first probe: a success must replace it and a
        // refusal must leave it as it is.
        ctx.streamReport = "left by an earlier probe";
    }
    // Unless a test reads the file as an AVI or works out a bit rate from its size, the contents
    // do not matter, since the tools' answers are canned.
    std::string MediaFile(const std::string& name, const std::string& bytes = "media") {
        test::WriteBytes(folder / name, bytes);
        return (folder / name).string();
    }
    // is_empty throws if the folder is gone, so this also fails when a probe removes the work
    // folder itself.
    bool WorkFolderEmpty() const { return fs::is_empty(folder / "work"); }

    test::TempFolder folder;
    CannedRunner runner;
    common::RecordedMessages messages;
    common::NameMap audioNames, videoNames;
    // Set up from the four members above, which therefore have to be declared before it.
    ProbeContext ctx{.runner = runner,
                     .messages = messages,
                     .audioNames = audioNames,
                     .videoNames = videoNames};
    clsSource source;
};

// Used for files of other names as well, such as clip.MPG, so a probe must not depend on this line
// naming the file it was given.
const std::string kInput = "Input #0, avi, from 'film.avi':";

// The stream lines here number streams with a dot (#0.0) and write the rate as "25.00 fps(r)"; the
// tests below use the colon form. Both have to be read.
TEST_F(SourceProbe, OlderFfmpegFilm) {
    // The name ends in .avi but the bytes are no RIFF file, so IsAVI must come out false: the
    // contents decide, not the extension.
    const std::string path = MediaFile("film.avi", "not a RIFF file");
    runner.output[kFfmpeg] =
        Lines({kInput, "  Duration: 00:01:30.00, start: 0.000000, bitrate: 1135 kb/s",
               "    Stream #0.0: Video: mpeg4, yuv420p, 640x480, 1000 kb/s, 25.00 fps(r)",
               "    Stream #0.1: Audio: mp3, 44100 Hz, stereo, 128 kb/s"});
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;

    // One run means that ffmpeg's text was enough: an .avi name does not bring in mpgtx, and
    // nothing in the text called for ffprobe.
    ASSERT_EQ(runner.piped.size(), 1u);
    EXPECT_EQ(runner.piped[0].argv,
              (std::vector<std::string>{kFfmpeg, "-i", path, "-analyzeduration", "30000"}));
    EXPECT_EQ(runner.timeouts[0], 1234);
    EXPECT_TRUE(WorkFolderEmpty());

    EXPECT_EQ(source.fileName(), path);
    // 00:01:30.00 is 90 seconds.
    EXPECT_FLOAT_EQ(source.Duration, 90);
    EXPECT_FLOAT_EQ(source.StartTime, 0);
    EXPECT_FALSE(source.IsAVI());
    ASSERT_EQ(source.StreamCount(), 2);
    const StreamRecord& video = source.streams[0];
    EXPECT_EQ(video.Compression, "MPEG-4 Part 2");
    // 640 / 480 gives exactly the same float as 4 / 3, so plain equality holds.
    EXPECT_EQ(video.SourceAR, 4.0f / 3.0f);
    // The display ratio stays at 1 when mpgtx has not supplied one.
    EXPECT_EQ(video.DisplayAR, 1.0f);
    EXPECT_FALSE(source.StreamImage(0).isNull());
    EXPECT_EQ(source.streams[1].SourceAR, 0);  // only video has aspect ratios
    EXPECT_EQ(source.streams[1].DisplayAR, 0);
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_EQ(ctx.streamReport, StreamReport(source));
    // The label is matched as the report writes it, with its capital I, and the report's lines end
    // in CRLF.
    EXPECT_NE(ctx.streamReport.find("Source AR   : Normal (4:3)\r\nDIsplay AR  : 1:1\r\n"),
              std::string::npos);
    // The time differs from run to run, so the test checks the form alone. regex_match has to
    // cover the whole string, which rules out extra text on either side.
    EXPECT_TRUE(std::regex_match(source.TimeStamp(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << source.TimeStamp();
}

// Whatever the caller passes, ffmpeg and mpgtx get a file: a relative name never reaches them
// bare, where "-x.mpg" would be an option (mpgtx refuses it) and "pipe:1.mpg" a protocol.
TEST_F(SourceProbe, ToolsNeverReadANameAsAnOptionOrAProtocol) {
    runner.output[kFfmpeg] = Lines({kInput, "  Duration: 00:00:10.00, start: 0",
                                    "  Stream #0:0: Video: mpeg2video, yuv420p, 720x576, 25 fps"});
    // Each pair holds the name passed in and the argument expected. A relative name gets "./" in
    // front, even if it starts with a folder as in "sub/-x.mpg", while an absolute one is passed
    // on unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"-x.mpg", "./-x.mpg"},
        {"--help.mpg", "./--help.mpg"},
        {"pipe:1.mpg", "./pipe:1.mpg"},
        {"http:clip.mpg", "./http:clip.mpg"},
        {"a b;$(rm x) `y` | z & 'q'.mpg", "./a b;$(rm x) `y` | z & 'q'.mpg"},
        {"sub/-x.mpg", "./sub/-x.mpg"},
        {"/m/-x.mpg", "/m/-x.mpg"},
    };
    for (const auto& [path, argument] : cases) {
        SCOPED_TRACE(path);
        runner.piped.clear();
        // None of these files is created, and the probe still succeeds, because the answer about
        // the file comes from the faked tools.
        ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
        // The .mpg ending brings in mpgtx after ffmpeg, so both command lines can be checked for
        // one name.
        ASSERT_EQ(runner.piped.size(), 2u);
        EXPECT_EQ(runner.piped[0].argv,
                  (std::vector<std::string>{kFfmpeg, "-i", argument, "-analyzeduration", "30000"}));
        EXPECT_EQ(runner.piped[1].argv, (std::vector<std::string>{kMpgtx, "-i", argument}));
        // The "./" is for the tools alone; the object keeps the name as the caller wrote it.
        EXPECT_EQ(source.fileName(), path);
    }
}

// Every way a probe fails leaves a reason, returns false, and leaves nothing in the work folder.
TEST_F(SourceProbe, FailuresGiveAReason) {
    struct Case {
        const char* name;
        std::string ffmpeg;
        std::string reason;
    };
    // A good duration line, so that the cases using it get past the duration check and fail on
    // their streams.
    const std::string duration = "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s";
    // The reasons differ by how the text fails. A duration of N/A means an incomplete file, but
    // one that is not a number means unreadable information. Likewise a video of 0x0 is dropped,
    // which leaves no streams, while "wide x tall" cannot be read at all.
    const Case cases[] = {
        {"not media", "film.avi: Invalid data found when processing input\n", kUnsupportedFormatText},
        {"older ffmpeg", "film.avi: Unknown format\n", kUnsupportedFormatText},
        {"no duration", Lines({kInput, "  Duration: N/A, bitrate: N/A"}), kIncompleteFileText},
        {"subtitles only", Lines({kInput, duration, "    Stream #0:0: Subtitle: subrip"}), kNoStreamsText},
        {"no usable video", Lines({kInput, duration, "    Stream #0:0: Video: h264, none, 0x0"}),
         kNoStreamsText},
        {"unreadable size",
         Lines({kInput, duration, "    Stream #0:0: Video: h264, yuv420p, wide x tall, 25 fps"}),
         kUnreadableInformationText},
        {"unreadable duration", Lines({kInput, "  Duration: ab:cd:ef.gh, start: 0"}),
         kUnreadableInformationText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.output[kFfmpeg] = c.ffmpeg;
        // A probe does not clear an old reason itself, so without this a case that set none could
        // pass on the reason of the case before.
        ctx.failureReason.clear();
        EXPECT_FALSE(source.GetVideoInformation(MediaFile("film.avi"), ctx));
        EXPECT_EQ(ctx.failureReason, c.reason);
        EXPECT_EQ(ctx.streamReport, "left by an earlier probe");
        // A refused file leaves the object without streams and without a name, even though the
        // caller passed one.
        EXPECT_EQ(source.StreamCount(), 0);
        EXPECT_EQ(source.fileName(), "");
        EXPECT_TRUE(WorkFolderEmpty());
    }
}

TEST_F(SourceProbe, ToolsThatCannotRunGiveTheirReason) {
    // The text of the error becomes the failure reason word for word; the codes beside it do not
    // appear there.
    runner.failing.emplace(kFfmpeg, ToolError(2003, "Could not create piped process. LastError 2", 2));
    EXPECT_FALSE(source.GetVideoInformation(MediaFile("film.avi"), ctx));
    EXPECT_EQ(ctx.failureReason, "Could not create piped process. LastError 2");

    EXPECT_TRUE(WorkFolderEmpty());

    runner.failing.clear();
    // ffmpeg now seems to run well but writes no capture. That counts as unreadable information,
    // not as a tool that could not run.
    runner.writeCapture = false;
    EXPECT_FALSE(source.GetVideoInformation(MediaFile("film.avi"), ctx));
    EXPECT_EQ(ctx.failureReason, kUnreadableInformationText);
}

// mpgtx only refines what ffmpeg found: missing, failing or too slow, it refuses nothing.
TEST_F(SourceProbe, MpgtxIsARefinementNotAGate) {
    // The video line below gives no bit rate, so it has to come from the size: 100,000 bytes over
    // 10 seconds, times 8, is 80,000 bits a second, or 80 kb/s.
    const std::string path = MediaFile("clip.mpg", std::string(100'000, '\0'));
    runner.output[kFfmpeg] = Lines({kInput, "  Duration: 00:00:10.00, start: 0.5",
                                    "  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, progressive), "
                                    "720x576 [SAR 16:15 DAR 4:3], 25 fps, 25 tbr, 90k tbn"});
    struct Case {
        const char* name;
        // Without a value, mpgtx runs to its end and prints the output given beside it.
        std::optional<ToolError> failure;
        std::string output;
    };
    const Case cases[] = {
        {"missing", ToolError(2003, "Could not create piped process. LastError 2", 2), ""},
        {"too slow", ToolError(2004, "The tool did not finish within 30 seconds and was stopped."), ""},
        {"failing", std::nullopt, "mpgtx: cannot open file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // emplace keeps an entry that already exists, so without this the "too slow" case would
        // repeat the error of "missing", and "failing" would never reach its output.
        runner.failing.clear();
        if (c.failure) runner.failing.emplace(kMpgtx, *c.failure);
        runner.output[kMpgtx] = c.output;
        ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
        ASSERT_EQ(source.StreamCount(), 1);
        EXPECT_FLOAT_EQ(source.streams[0].FPS, 25);
        // ffmpeg's line states DAR 4:3, yet the display ratio stays 1: the probe does not take it
        // from ffmpeg's text.
        EXPECT_FLOAT_EQ(source.streams[0].DisplayAR, 1);
        EXPECT_EQ(source.streams[0].BitRate, 80);  // 10,000 bytes a second, from the file's size
        EXPECT_TRUE(WorkFolderEmpty());
    }
}

// The file's name, wherever the tools repeat it, is never read as their words.
TEST_F(SourceProbe, HostileNamesAreNotRead) {
    // Each name holds words the parser looks for: a stream kind, the refusal "Unknown format", a
    // whole video stream line, and a Duration line that a newline puts on a line of its own. Read
    // as tool output they would refuse the file, add a second stream or set the start to 9.
    for (const std::string name : {"n, comma, Audio: x.mp4", "Unknown format.mp4", "Stream #0:4: Video: h264, "
                                   "yuv420p, 1920x1080, 25 fps.mp4", "a\n  Duration: 00:00:00.00, start: 9.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = MediaFile(name);
        // The path stands in the header here and once more in the command line that the runner
        // writes first, so both places are covered.
        runner.output[kFfmpeg] = Lines({"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + path + "':",
                                        "  Duration: 00:00:01.00, start: 0.000000, bitrate: 60 kb/s",
                                        "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s"});
        ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
        ASSERT_EQ(source.StreamCount(), 1);
        EXPECT_EQ(source.streams[0].Type, kAudioStream);
        EXPECT_FLOAT_EQ(source.StartTime, 0);
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A sound file's cover art is its picture, not a video stream; a one-frame clip is a film.
TEST_F(SourceProbe, CoverArtAndOneFrameClips) {
    // The stock picture is 8x8, so it cannot be mistaken for the 90x68 one that the fake grab
    // writes.
    ctx.defaultAudioPicture = QImage(8, 8, QImage::Format_RGB32);
    runner.output[kFfmpeg] =
        Lines({"Input #0, mp3, from 'x':", "  Duration: 00:00:00.47, start: 0.050111, bitrate: 73 kb/s",
               "  Stream #0:0: Audio: mp3, 22050 Hz, mono, fltp, 32 kb/s",
               "  Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc), 500x500 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn "
               "(attached pic)"});
    const std::string song = MediaFile("song.mp3");
    ASSERT_TRUE(source.GetVideoInformation(song, ctx)) << ctx.failureReason;
    ASSERT_EQ(source.StreamCount(), 1);
    EXPECT_EQ(source.streams[0].Type, kAudioStream);
    ASSERT_EQ(runner.shell.size(), 1u);
    // "-map 0:1" picks the cover's own stream, not the sound at 0:0. The square 500x500 cover is
    // asked for at 72x72.
    EXPECT_EQ(runner.shell[0].argv,
              (std::vector<std::string>{kFfmpeg, "-i", song, "-map", "0:1", "-vframes", "1", "-sws_flags",
                                        "fast_bilinear", "-s", "72x72", "-f", "image2", ctx.work.image}));
    EXPECT_EQ(ctx.entryPicture.size(), QSize(90, 68));  // what the tool wrote, not the stock picture
    EXPECT_EQ(source.StreamImage(0), ctx.entryPicture);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(WorkFolderEmpty());

    runner.shell.clear();
    // 0.04 seconds at 25 frames a second is a single frame. The line has no "(attached pic)" mark,
    // so the stream counts as video despite its length.
    runner.output[kFfmpeg] =
        Lines({kInput, "  Duration: 00:00:00.04, start: 0.000000, bitrate: 402 kb/s",
               "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 64x48 "
               "[SAR 1:1 DAR 4:3], 235 kb/s, 25 fps, 25 tbr, 12800 tbn (default)"});
    ASSERT_TRUE(source.GetVideoInformation(MediaFile("frame.mp4"), ctx)) << ctx.failureReason;
    EXPECT_FLOAT_EQ(source.Duration, 0.04f);
    ASSERT_EQ(runner.shell.size(), 1u);
    EXPECT_EQ(runner.shell[0].argv[2], "0");  // the one frame there is
}

// Where a language tag makes ffmpeg's text doubtful, the streams, the duration and the start
// come from ffprobe's JSON, for that file only; a failing ffprobe leaves the file unread.
TEST_F(SourceProbe, StreamsInDoubtComeFromFfprobe) {
    const std::string path = MediaFile("film.mkv");
    // The first stream line can be read as mp3 sound or as mpeg4 video, depending on where the
    // language tag ends. The lines for #0:1 and #0:2 are really one stream whose tag contains a
    // newline and a forged line start, as the JSON below shows.
    runner.output[kFfmpeg] =
        Lines({"Input #0, matroska,webm, from 'film.mkv':", "  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s",
               "  Stream #0:0(x): Audio: mp3, 8000 Hz, mono, s16p, 8 kb/s (y): Video: mpeg4, yuv420p, 160x120, 25 fps",
               "  Stream #0:1(eng): Audio: mp3, 44100 Hz, stereo", "  Stream #0:2(eng): Audio: vorbis, 22050 Hz, mono"});
    // The duration and the start differ from ffmpeg's 1.00 and 0 on purpose, so the checks show
    // which tool was believed. The third stream is cover art and must not become a record.
    runner.output[kFfprobe] = R"({"streams": [
          {"index": 0, "codec_name": "mpeg4", "codec_type": "video", "width": 160, "height": 120,
           "avg_frame_rate": "30000/1001", "tags": {"language": "x): Audio: mp3 (y"}},
          {"index": 1, "codec_name": "vorbis", "codec_type": "audio", "sample_rate": "22050", "channels": 1,
           "bit_rate": "64999", "tags": {"language": "eng): Audio: mp3, 44100 Hz, stereo\n  Stream #0:2(eng"}},
          {"index": 2, "codec_name": "mjpeg", "codec_type": "video", "width": 60, "height": 40,
           "disposition": {"attached_pic": 1}}],
        "format": {"duration": "3.004000", "start_time": "0.007000"}})";
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    ASSERT_EQ(runner.piped.size(), 2u);
    // ffprobe runs after ffmpeg, once the doubt has been found, and takes the path as its last
    // argument.
    EXPECT_EQ(runner.piped[1].argv, (std::vector<std::string>{kFfprobe, "-v", "quiet", "-print_format", "json",
                                                               "-show_format", "-show_streams", path}));
    ASSERT_EQ(source.StreamCount(), 2);
    EXPECT_EQ(source.streams[0].Type, kVideoStream);
    EXPECT_EQ(source.streams[0].Compression, "MPEG-4 Part 2");
    EXPECT_EQ(source.streams[0].Width, 160);
    // 30000 / 1001 is about 29.97003, too far from 29.97 for this comparison, so the probe has to
    // round the rate.
    EXPECT_FLOAT_EQ(source.streams[0].FPS, 29.97f);
    EXPECT_EQ(source.streams[1].Type, kAudioStream);
    EXPECT_EQ(source.streams[1].Index, 1);
    EXPECT_EQ(source.streams[1].SampleRate, 22050);
    EXPECT_EQ(source.streams[1].Channels, 1);
    // 64,999 bits a second become 64, not 65: the fraction is cut off.
    EXPECT_EQ(source.streams[1].BitRate, 64);
    // 3.004 seconds come out as 3, while the start on the next line keeps its thousandths.
    EXPECT_FLOAT_EQ(source.Duration, 3);
    EXPECT_FLOAT_EQ(source.StartTime, 0.007f);
    EXPECT_TRUE(WorkFolderEmpty());

    // JSON without a "format" part is as unreadable as text that is no JSON. A duration of "N/A"
    // gives the same reason here as it does in ffmpeg's own text.
    const std::pair<std::string, std::string> unusable[] = {
        {"not JSON", kUnreadableInformationText},
        {R"({"streams": []})", kUnreadableInformationText},
        {R"({"streams": [], "format": {"duration": "N/A"}})", kIncompleteFileText},
    };
    for (const auto& [json, reason] : unusable) {
        SCOPED_TRACE(json);
        runner.output[kFfprobe] = json;
        EXPECT_FALSE(source.GetVideoInformation(path, ctx));
        EXPECT_EQ(ctx.failureReason, reason);
        EXPECT_TRUE(WorkFolderEmpty());
    }
    // The failure is looked up before the canned JSON, so the error's text is the reason, and the
    // probe does not fall back on ffmpeg's doubtful lines.
    runner.failing.emplace(kFfprobe, ToolError(2003, "Could not create piped process. LastError 2", 2));
    EXPECT_FALSE(source.GetVideoInformation(path, ctx));
    EXPECT_EQ(ctx.failureReason, "Could not create piped process. LastError 2");
}

// A successful probe leaves an older reason standing. Callers therefore have to go by the returned
// value, not by whether the reason is empty.
TEST_F(SourceProbe, FailureReasonOutlivesALaterSuccess) {
    runner.output[kFfmpeg] = "x: Unknown format\n";
    EXPECT_FALSE(source.GetVideoInformation(MediaFile("a.avi"), ctx));
    runner.output[kFfmpeg] =
        Lines({kInput, "  Duration: 00:00:10.00, start: 0", "  Stream #0.0: Audio: mp3, 44100 Hz, mono"});
    EXPECT_TRUE(source.GetVideoInformation(MediaFile("b.avi"), ctx));
    EXPECT_EQ(ctx.failureReason, kUnsupportedFormatText);
}

// Having an entry in the name table does not make a format supported: wmav3 has one, and it serves
// to name the format in the message. The film is still accepted as long as another stream remains.
TEST_F(SourceProbe, UnsupportedAudioIsShownAndLeftOut) {
    const std::string path = MediaFile("talk.wma");
    runner.output[kFfmpeg] = Lines({kInput, "  Duration: 00:00:10.00, start: 0.000000",
                                    "    Stream #0:0: Audio: wmav3, 44100 Hz, stereo, 128 kb/s",
                                    "    Stream #0:1: Audio: mp3, 44100 Hz, stereo, 128 kb/s"});
    ASSERT_TRUE(source.GetVideoInformation(path, ctx));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The audio format Windows Media Audio v9 in file " + path +
                                          " is currently unsupported. It will not be added to the project.");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Exclamation);
    EXPECT_EQ(messages.shown[0].caption, "Korvel Test");
    ASSERT_EQ(source.StreamCount(), 1);
    // The index stays the number the stream has in the file, 1, although its record is now the
    // first in the list.
    EXPECT_EQ(source.streams[0].Index, 1);

    // With nothing else in the file, the file itself is refused too.
    messages.shown.clear();
    // This format has a bare number for a name and no table entry; it is refused with a message in
    // the same way.
    runner.output[kFfmpeg] = Lines(
        {kInput, "  Duration: 00:00:10.00, start: 0", "  Stream #0:0: Audio: 0x0162, 44100 Hz, stereo"});
    EXPECT_FALSE(source.GetVideoInformation(path, ctx));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(ctx.failureReason, kNoStreamsText);
}

// The extension is in capitals, so mpgtx must be asked whatever the case of the letters.
TEST_F(SourceProbe, MpegFilesAskMpgtx) {
    // 1,000,000 bytes over the 8 seconds below are 125,000 bytes a second, or 1000 kb/s for the
    // whole file; taking off the 128 kb/s of sound leaves 872 for the video.
    const std::string path = MediaFile("clip.MPG", std::string(1'000'000, '\0'));
    runner.output[kFfmpeg] =
        Lines({kInput, "  Duration: 00:00:08.00, start: 0.500000, bitrate: 1000 kb/s",
               "  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, progressive), "
               "720x576 [SAR 64:45 DAR 16:9], 25 fps, 25 tbr, 90k tbn",
               "  Stream #0:1[0x1c0]: Audio: mp2, 44100 Hz, stereo, s16p, 128 kb/s",
               "  Stream #0:2[0x1e1]: Video: mpeg2video (Main), yuv420p, 1280x720, 25 fps"});
    // These values differ from ffmpeg's where they can, 29.97 against 25 fps, to show that mpgtx
    // wins. Its 104.86 Mbps is not used: the bit rate comes from the file's size.
    runner.output[kMpgtx] = Lines({"  Aspect ratio 16/9 (large TV)", "  Interlaced, chroma format: 4:2:0",
                                   "  Size [720 x 576]     29.97 fps    104.86 Mbps"});
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    ASSERT_EQ(runner.piped.size(), 2u);
    EXPECT_EQ(runner.piped[1].argv, (std::vector<std::string>{kMpgtx, "-i", path}));
    EXPECT_TRUE(WorkFolderEmpty());

    ASSERT_EQ(source.StreamCount(), 3);
    const StreamRecord& first = source.streams[0];
    EXPECT_FLOAT_EQ(first.FPS, 29.97f);
    EXPECT_EQ(first.DisplayAR, 16.0f / 9.0f);
    EXPECT_TRUE(first.Interlaced);
    EXPECT_EQ(first.BitRate, 1000 - 128);  // 125,000 bytes a second, less the sound
    // What mpgtx says goes to the first video stream; the second keeps its defaults.
    EXPECT_FALSE(source.streams[2].Interlaced);
    EXPECT_EQ(source.streams[2].DisplayAR, 1.0f);
    // 720 / 576 is 1.25, which has no name of its own, while the second video's 1280 / 720 is
    // exactly 16:9 and gets one.
    EXPECT_NE(ctx.streamReport.find("Source AR   : 1.25:1\r\nDIsplay AR  : Widescreen (16:9)"),
              std::string::npos);
    EXPECT_NE(ctx.streamReport.find("Source AR   : Widescreen (16:9)\r\nDIsplay AR  : 1:1"),
              std::string::npos);
}

TEST_F(SourceProbe, AviAudioDelays) {
    using namespace test::riff;
    // Stream 1: MP3 with 2304 bytes before the first frame at 16000 bytes a second (144 ms);
    // stream 2: PCM, for which no delay is determined.
    const std::string avi =
        Avi({{{"vids"}, ""}, {{"auds"}, Strf(0x55, 16000)}, {{"auds"}, Strf(1, 176400)}},
            {Chunk("01wb", std::string(2304, '\x11') + "\xFF\xFB" + std::string(100, '\0')),
             Chunk("02wb", std::string(64, '\0'))});
    const std::string path = MediaFile("film.avi", avi);
    const std::string audio = "44100 Hz, stereo, 128 kb/s";
    runner.output[kFfmpeg] =
        Lines({kInput, "  Duration: 00:00:10.00, start: 0",
               "  Stream #0:0: Video: mpeg4, yuv420p, 0x0, 25 fps",  // dropped
               "  Stream #0:1: Audio: mp3, " + audio, "  Stream #0:2: Audio: pcm_s16le, " + audio});
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    EXPECT_TRUE(source.IsAVI());
    ASSERT_EQ(source.StreamCount(), 2);
    // Each delay reaches the record of its own stream, though the video record before them is gone.
    EXPECT_EQ(source.streams[0].Delay, 144);
    // -1 stands for a delay that was not determined.
    EXPECT_EQ(source.streams[1].Delay, -1);
}

// The fields get values that differ from those of an empty object, so one that is lost on the way
// through the stored form shows up as a difference.
TEST(SourceStore, SerializeKeepsEveryFieldButPictures) {
    clsSource source;
    source.FileName = "/media/film.avi";
    source.Duration = 83.4f;
    source.StartTime = 0.529089f;
    source.TimeStampText = "2024-03-01 12:00:00";
    source.IsAVIFile = true;
    StreamRecord video;
    video.Type = kVideoStream;
    video.Index = 0;
    video.BitRate = 1000;
    video.Compression = "MPEG-4 Part 2";
    video.FPS = 29.97f;
    video.Width = 640;
    video.Height = 480;
    // The picture is set so that finding none after reading back proves that it was left out.
    video.Image = QImage(4, 4, QImage::Format_RGB32);
    video.SourceAR = 4.0f / 3.0f;
    video.DisplayAR = 16.0f / 9.0f;
    video.Interlaced = true;
    StreamRecord audio;
    audio.Type = kAudioStream;
    audio.Index = 1;
    audio.BitRate = 128;
    audio.Compression = "MPEG Audio Layer 3";
    audio.Channels = 6;
    audio.SampleRate = 48000;
    // A negative delay other than -1 has to survive as it is.
    audio.Delay = -2;
    source.streams = {video, audio};

    // ordered_json keeps keys in the order they were added, so the checks below fix the order of
    // the stored form as well as its names.
    const nlohmann::ordered_json stored = source.Serialize();
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"FileName", "Duration", "StartTime", "TimeStamp", "IsAVI",
                                              "Stream0", "Stream1"}));
    std::vector<std::string> streamKeys;
    for (const auto& [key, value] : stored["Stream0"].items()) streamKeys.push_back(key);
    // Sound and video share one set of keys: the video record stores Channels and Delay too. The
    // picture has no key.
    EXPECT_EQ(streamKeys, (std::vector<std::string>{"Type", "Index", "Compression", "BitRate", "FPS", "Width",
                                                    "Height", "Channels", "SampleRate", "Delay", "SourceAR",
                                                    "DisplayAR", "Interlaced"}));
    EXPECT_TRUE(stored["IsAVI"].is_boolean());
    EXPECT_TRUE(stored["Duration"].is_number_float());
    EXPECT_TRUE(stored["Stream0"]["Width"].is_number_integer());
    EXPECT_TRUE(stored["Stream0"]["Interlaced"].is_boolean());

    clsSource back;
    // Going through text checks that floats such as 83.4f come back bit for bit, since the
    // comparisons below allow no tolerance.
    back.UnSerialize(nlohmann::ordered_json::parse(stored.dump()));
    EXPECT_EQ(back.fileName(), source.fileName());
    EXPECT_EQ(back.Duration, source.Duration);
    EXPECT_EQ(back.StartTime, source.StartTime);
    EXPECT_EQ(back.TimeStamp(), source.TimeStamp());
    EXPECT_TRUE(back.IsAVI());
    ASSERT_EQ(back.StreamCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const StreamRecord& a = source.streams[i];
        const StreamRecord& b = back.streams[i];
        EXPECT_EQ(std::tie(a.Type, a.Index, a.BitRate, a.Compression, a.FPS, a.Width, a.Height, a.SourceAR,
                           a.DisplayAR, a.Interlaced, a.Channels, a.SampleRate, a.Delay),
                  std::tie(b.Type, b.Index, b.BitRate, b.Compression, b.FPS, b.Width, b.Height, b.SourceAR,
                           b.DisplayAR, b.Interlaced, b.Channels, b.SampleRate, b.Delay));
        EXPECT_TRUE(b.Image.isNull());
    }
    EXPECT_EQ(StreamReport(back), StreamReport(source));
}

TEST(SourceStore, UnSerializeReadsMissingAndStrangeValuesAsEmpty) {
    clsSource source;
    // Old contents are put in first to show that reading replaces them, even where the stored form
    // has no such key.
    source.FileName = "old";
    source.streams.resize(3);
    // A key counts as a stream if it starts with "Stream", in that case, whatever follows.
    // "Stream9" holds a list instead of an object and gives an empty record; "stream1" and "Other"
    // are passed over. The number 1 is not taken for true, text is not taken for a duration, and
    // 1e12 is held to the largest int.
    source.UnSerialize(nlohmann::ordered_json::parse(R"({
        "Duration": "long", "IsAVI": 1, "Streams": {"Type": 2, "Width": 640.5, "Height": 1e12},
        "Other": {"Type": 1}, "Stream9": [1, 2], "stream1": {"Type": 1}})"));
    EXPECT_EQ(source.fileName(), "");
    EXPECT_EQ(source.Duration, 0);
    EXPECT_FALSE(source.IsAVI());
    ASSERT_EQ(source.StreamCount(), 2);  // "Streams" and "Stream9", in their order
    EXPECT_EQ(source.streams[0].Type, kVideoStream);
    EXPECT_EQ(source.streams[0].Width, 640);  // halves to even
    EXPECT_EQ(source.streams[0].Height, 2147483647);
    EXPECT_EQ(source.streams[1].Type, 0);

    // A value that is no object at all empties the source instead of throwing.
    source.UnSerialize(nlohmann::ordered_json("not a dictionary"));
    EXPECT_EQ(source.StreamCount(), 0);
}

// StreamInfo lists the keys of the stream's kind first, then those common to both. Duration and
// StartTime belong to the whole file but are repeated for each stream.
TEST(SourceStore, StreamInfoKeys) {
    clsSource source;
    source.Duration = 12.5f;
    source.streams.resize(2);
    source.streams[0].Type = kAudioStream;
    source.streams[0].Delay = 144;
    source.streams[1].Type = kVideoStream;
    auto keysOf = [](const nlohmann::ordered_json& info) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : info.items()) keys.push_back(key);
        return keys;
    };
    EXPECT_EQ(keysOf(source.StreamInfo(0)),
              (std::vector<std::string>{"Channels", "SampleRate", "Delay", "Type", "Index", "Duration",
                                        "StartTime", "Compression", "BitRate"}));
    EXPECT_EQ(keysOf(source.StreamInfo(1)),
              (std::vector<std::string>{"FPS", "Width", "Height", "SourceAR", "DisplayAR", "Interlaced",
                                        "Type", "Index", "Duration", "StartTime", "Compression", "BitRate"}));
    EXPECT_EQ(source.StreamInfo(0)["Delay"], 144);
    // 12.5 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ(source.StreamInfo(1)["Duration"].get<float>(), 12.5f);
    EXPECT_THROW(source.StreamInfo(2), std::out_of_range);
    EXPECT_THROW(source.StreamImage(-1), std::out_of_range);
}

TEST(SourceReport, AspectNames) {
    // Ratios without a name are written with two decimals. 1.005 becomes 1.00 and so "1:1", and
    // 2.125, a float exactly halfway, goes to the even digit and gives 2.12.
    const std::pair<float, const char*> cases[] = {
        {16.0f / 9.0f, "Widescreen (16:9)"},
        {1280.0f / 720.0f, "Widescreen (16:9)"},
        {4.0f / 3.0f, "Normal (4:3)"},
        {2.21f, "Panavision (2.21:1)"},
        {1.0f, "1:1"},
        {720.0f / 576.0f, "1.25:1"},
        {1.005f, "1:1"},
        {2.125f, "2.12:1"},
        {1.85f, "1.85:1"},
        {2.39f, "2.39:1"},
        {0.5625f, "0.56:1"},
    };
    for (const auto& [ratio, name] : cases) EXPECT_EQ(AspectName(ratio), name) << ratio;
}

// Compares the full text of the report, so a change of wording, order or spacing means changing
// the stored file as well.
TEST(SourceReport, Golden) {
    clsSource source;
    source.FileName = "/media/Holiday 2023/beach.avi";
    source.Duration = 83.4f;
    source.StartTime = 0.529089f;
    StreamRecord video;
    video.Type = kVideoStream;
    video.Width = 720;
    video.Height = 576;
    video.FPS = 29.97f;
    video.Compression = "MPEG-2 Video";
    video.SourceAR = 1.25f;
    video.DisplayAR = 16.0f / 9.0f;
    video.BitRate = 5000;
    StreamRecord audio;
    audio.Type = kAudioStream;
    audio.Channels = 6;
    audio.SampleRate = 48000;
    audio.Compression = "Dolby Digital (AC-3)";
    audio.BitRate = 448;
    source.streams = {video, audio};

    // The macro must be a string literal for the file name to be joined to it. The newlines at the
    // file's end are dropped next, because the report has none there.
    std::string golden = test::ReadBytes(KORVEL_SOURCE_GOLDEN "/stream_report.txt");
    while (!golden.empty() && golden.back() == '\n') golden.pop_back();
    std::string expected;
    // The stored file has to keep plain LF endings: each becomes the CRLF of the report, and a CR
    // already in the file would end up doubled.
    for (char c : golden) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(StreamReport(source), expected);
}

}  // namespace
}  // namespace korvel::probe
