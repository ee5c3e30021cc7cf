// korvel-mediainfo on files of many containers and codecs, made with ffmpeg, against what
// ffprobe reports of the same files; and on files that are not media at all.

#include "player/common/name_map.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The status stays -1 when the shell could not be started or did not exit normally, so comparing
// it with 0 or 1 fails in those cases too. A command that wants error text in out has to redirect
// it itself.
struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs a command line of our own making (fixed programs, temp paths without quotes).
ToolRun run(const std::string& command) {
    ToolRun result;
    // The redirection is added at the end of the text, so in a list of commands it covers just the
    // last one. A command in parentheses with its own "2>&1" or "2>file" inside keeps its error
    // text, because the inner redirection is applied later.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    // The pipe has been read to its end by now, so the child cannot be stuck on a full pipe while
    // pclose waits for it. pclose gives a wait status, not an exit code, which is why it is
    // unpacked below.
    const int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Reads ffprobe's rates, which are written as ratios: "30000/1001" gives about 29.97, and a plain
// "25" is taken as it is. "0/0" gives 0 instead of a division by zero, and
// EveryFieldAgreesWithFfprobe uses that 0 as "no rate known". Text that is no number makes
// std::stod throw.
double fraction(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::stod(text);
    const double denominator = std::stod(text.substr(slash + 1));
    return denominator == 0 ? 0 : std::stod(text.substr(0, slash)) / denominator;
}

struct Fixture {
    // The extension picks the container unless the arguments force one with -f. The name goes into
    // shell commands without quotes, so it must hold no spaces or shell characters.
    const char* name;
    const char* ffmpegArguments;  // inputs and encoding, before the output name
};

// lavfi sources: a test picture and tones; every file is 3 seconds long.
const Fixture kFixtures[] = {
    {"video-only.mkv", "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -c:v libx264 -pix_fmt yuv420p"},
    {"audio-only.mp3", "-f lavfi -i sine=frequency=440:duration=3:sample_rate=44100 -ac 2 -c:a libmp3lame -b:a 128k"},
    {"both.mp4",
     "-f lavfi -i testsrc=size=640x360:rate=30:duration=3 -f lavfi -i sine=duration=3:sample_rate=48000 "
     "-c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2"},
    {"two-audio.mkv",
     "-f lavfi -i testsrc=size=352x288:rate=24:duration=3 -f lavfi -i sine=duration=3:sample_rate=22050 "
     "-f lavfi -i sine=frequency=300:duration=3:sample_rate=48000 -map 0 -map 1 -map 2 -c:v mpeg4 "
     "-c:a:0 libvorbis -ac:a:0 1 -c:a:1 ac3 -ac:a:1 6"},
    {"program-4x3.mpg",
     "-f lavfi -i testsrc=size=720x576:rate=25:duration=3 -f lavfi -i sine=duration=3:sample_rate=48000 "
     "-c:v mpeg2video -aspect 4:3 -b:v 4M -c:a mp2 -b:a 192k -f vob"},
    {"program-16x9.mpg",
     "-f lavfi -i testsrc=size=720x576:rate=25:duration=3 -f lavfi -i sine=duration=3:sample_rate=48000 "
     "-c:v mpeg2video -aspect 16:9 -b:v 4M -c:a mp2 -b:a 192k -f vob"},
    {"interlaced.mpg",
     "-f lavfi -i testsrc=size=720x576:rate=25:duration=3 -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 4M -f vob"},
    {"late-mp3.avi",
     "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -itsoffset 0.5 -f lavfi -i sine=duration=2.5 "
     "-c:v mpeg4 -c:a libmp3lame -b:a 64k"},
    {"pcm.wav", "-f lavfi -i sine=duration=3:sample_rate=8000 -c:a pcm_s16le"},
};

// The files are encoded once for the whole suite and shared by its tests, so a test must not
// change them. Tests that need other names or broken content copy into a TempFolder of their own.
class MediaInfo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        for (const Fixture& f : kFixtures) {
            // The output name has to come last, since ffmpeg applies options to the file that
            // follows them. -nostdin keeps it from reading the terminal of the test run.
            const ToolRun made = run("ffmpeg -nostdin -hide_banner -loglevel error -y " + std::string(f.ffmpegArguments) +
                                 " " + path(f.name));
            // A fatal failure returns from this function at once, so the fixtures after the failed
            // one are not made.
            ASSERT_EQ(made.status, 0) << f.name;
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }

    static Json mediainfo(const std::string& name) {
        const ToolRun r = run(std::string(KORVEL_MEDIAINFO) + " --json " + path(name));
        // An ASSERT cannot be used in a function that returns a value. After a failure the caller
        // gets an empty object, in which streams() finds nothing; an .at(0) on that list throws
        // and fails the test.
        EXPECT_EQ(r.status, 0) << name;
        return r.status == 0 ? Json::parse(r.out) : Json::object();
    }
    static Json ffprobe(const std::string& name) {
        // The exit status is not looked at: if ffprobe prints nothing, the parse throws and the
        // test fails there.
        return Json::parse(run("ffprobe -v error -show_streams -show_format -of json " + path(name)).out);
    }
    // The report's stream records, in order.
    static std::vector<Json> streams(const Json& info) {
        // Json is the ordered variant, so items() yields the keys as the tool wrote them. With
        // sorted keys "Stream10" would come before "Stream2", and the pairing by position with
        // ffprobe's list would break.
        std::vector<Json> list;
        for (const auto& [key, value] : info.items())
            if (key.rfind("Stream", 0) == 0) list.push_back(value);
        return list;
    }

    static TempFolder* folder_;
};
TempFolder* MediaInfo::folder_ = nullptr;

// Pairs the report's streams with ffprobe's by position and compares them field by field, for each
// fixture in turn.
TEST_F(MediaInfo, StreamsMatchWhatFfprobeReports) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const Json info = mediainfo(f.name);
        const Json probe = ffprobe(f.name);
        // ffprobe gives the duration as a string. A report without one counts as 0 and fails the
        // comparison, as the files last about 3 seconds.
        EXPECT_NEAR(info.value("Duration", 0.0), std::stod(probe["format"]["duration"].get<std::string>()), 0.1);

        const std::vector<Json> ours = streams(info);
        // Only sound and picture are kept from ffprobe's list; a data stream left in it would
        // shift the pairs.
        std::vector<Json> theirs;
        for (const Json& s : probe["streams"])
            if (s["codec_type"] == "audio" || s["codec_type"] == "video") theirs.push_back(s);
        // Fatal, because the loop indexes both lists with the length of ours.
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const Json& a = ours[i];
            const Json& b = theirs[i];
            if (b["codec_type"] == "video") {
                // The report gives the kind of a stream as a number: 2 for video, 1 for audio.
                EXPECT_EQ(a["Type"], 2);
                EXPECT_EQ(a["Width"], b["width"]);
                EXPECT_EQ(a["Height"], b["height"]);
                EXPECT_NEAR(a["FPS"].get<double>(), fraction(b["r_frame_rate"].get<std::string>()), 0.01);
            } else {
                EXPECT_EQ(a["Type"], 1);
                EXPECT_EQ(a["Channels"], b["channels"]);
                // ffprobe writes the sample rate as a string but the channel count as a number,
                // hence the conversion here and none above.
                EXPECT_EQ(a["SampleRate"].get<int>(), std::stoi(b["sample_rate"].get<std::string>()));
                // the bit rate, where the tool prints one for the stream
                if (b.contains("bit_rate") && a["BitRate"].get<int>() != 0) {
                    // The report counts in kb/s, ffprobe in bits per second: "128000" becomes 128.
                    // The tolerance of 1 covers rounding, since the integer division cuts off the
                    // rest.
                    EXPECT_NEAR(a["BitRate"].get<int>(), std::stoi(b["bit_rate"].get<std::string>()) / 1000, 1);
                }
            }
        }
    }
}

TEST_F(MediaInfo, MpegFilesTakeAspectAndInterlacingFromMpgtx) {
    // Both pictures are 720x576, which is 1.25 by pixel count alone. A ratio of 1.3333 or 1.7778
    // can therefore come only from the aspect stored in the file, and the tolerance of 1e-5 rules
    // 1.25 out.
    const std::map<std::string, double> aspect = {{"program-4x3.mpg", 4.0 / 3}, {"program-16x9.mpg", 16.0 / 9}};
    for (const auto& [name, ratio] : aspect) {
        const Json video = streams(mediainfo(name)).at(0);
        EXPECT_NEAR(video["DisplayAR"].get<double>(), ratio, 1e-5) << name;
        EXPECT_GT(video["BitRate"].get<int>(), 0) << name;  // computed from the file size
    }
    // Both files have the same size and rate, but only the first is encoded with the interlacing
    // flags. Checking the two together catches a field that is stuck at one value.
    EXPECT_EQ(streams(mediainfo("interlaced.mpg")).at(0)["Interlaced"], true);
    EXPECT_EQ(streams(mediainfo("program-4x3.mpg")).at(0)["Interlaced"], false);
}

TEST_F(MediaInfo, AviMp3StreamsGetTheirDelay) {
    const Json info = mediainfo("late-mp3.avi");
    EXPECT_EQ(info["IsAVI"], true);
    // The video input comes first in the ffmpeg command, so the sound is the second stream. Its
    // input is shifted by 0.5 seconds, but the test asks only for a delay that is not negative,
    // not for that value.
    const Json audio = streams(info).at(1);
    EXPECT_EQ(audio["Type"], 1);
    EXPECT_GE(audio["Delay"].get<int>(), 0);  // found, not the -1 / -2 markers
}

TEST_F(MediaInfo, TextReportNamesEveryStream) {
    const ToolRun r = run(std::string(KORVEL_MEDIAINFO) + " " + path("both.mp4"));
    ASSERT_EQ(r.status, 0);
    // Finding the text at position 0 means that nothing is printed before the heading.
    EXPECT_EQ(r.out.rfind("Stream information of " + path("both.mp4") + "\n", 0), 0u) << r.out;
    // Neighbouring lines are searched as one string, so their order and the padding before the
    // colons are checked along with the values.
    EXPECT_NE(r.out.find("Stream 0 (Video)\nWidth       : 640 pixels\nHeight      : 360 pixels"), std::string::npos);
    // 640 by 360 is 1.778, the shape of 16:9.
    EXPECT_NE(r.out.find("Widescreen (16:9)"), std::string::npos);
    EXPECT_NE(r.out.find("Stream 1 (Audio)\nChannels    : 2\nSamplerate  : 48000 Hz"), std::string::npos);
}

// Relative names from the current folder, "-x.mp4" and "pipe:1.mp4" among them: each is probed
// and grabbed as that file (the grab runs in the tool's folder) and reported by its absolute path.
TEST_F(MediaInfo, RelativeNamesAreTheFilesInTheCurrentFolder) {
    TempFolder here;
    // Given bare, "-x.mp4" looks like an option and "pipe:1.mp4" like ffmpeg's pipe protocol. No
    // "--" is passed in this first run, so the tool has to tell them apart itself.
    const std::string names[] = {"both.mp4", "-x.mp4", "pipe:1.mp4"};
    std::string arguments;
    for (const std::string& name : names) {
        fs::copy_file(path("both.mp4"), here / name);
        arguments += " '" + name + "'";
    }
    // The cd happens in a subshell, so the test process keeps its own folder. The error text is
    // merged inside the parentheses, where run()'s redirection to /dev/null does not reach it.
    // KORVEL_MEDIAINFO must not be a relative path, as it is started after the cd.
    const ToolRun r = run("(cd " + here.path().string() + " && " + KORVEL_MEDIAINFO + arguments + " 2>&1)");
    EXPECT_EQ(r.status, 0) << r.out;
    // A refusal begins with "Cannot open file", and no such message may appear among the reports.
    EXPECT_EQ(r.out.find("Cannot"), std::string::npos) << r.out;
    for (const std::string& name : names) {
        EXPECT_NE(r.out.find("Stream information of " + (here / name).string() + "\n"), std::string::npos)
            << name << ": " << r.out;
    }
    // After "--" even an option's name is a file.
    fs::copy_file(path("both.mp4"), here / "--json");
    const ToolRun dashes =
        run("(cd " + here.path().string() + " && " + KORVEL_MEDIAINFO + " -- --json 2>&1)");
    EXPECT_EQ(dashes.status, 0) << dashes.out;
    // The heading of the text report also shows that "--json" was not taken as the option, which
    // would have switched the output to JSON.
    EXPECT_EQ(dashes.out.rfind("Stream information of " + (here / "--json").string() + "\n", 0), 0u)
        << dashes.out;
}

TEST_F(MediaInfo, WhatIsNotMediaIsRefusedWithAReason) {
    TempFolder bad;
    WriteBytes(bad / "empty.mkv", "");
    std::string noise(64 * 1024, '\0');
    // The noise is computed, not random, so each run sees the same bytes. Bits 13 to 20 of the
    // product are kept: i = 0 gives 0x00 and i = 1 gives 0xBB.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteBytes(bad / "noise.mp4", noise);
    const std::string both = ReadBytes(path("both.mp4"));
    // ffmpeg writes the index of an MP4 file at its end unless told otherwise, so the first third
    // holds picture and sound data but not the index needed to read it.
    WriteBytes(bad / "truncated.mp4", both.substr(0, both.size() / 3));
    fs::create_directory(bad / "folder.mkv");
    // A FIFO would hold ffmpeg until its time limit: refused before any tool runs.
    ASSERT_EQ(::mkfifo((bad / "pipe.mkv").c_str(), 0600), 0);

    // "missing.mkv" is not created above: a name without a file must be refused in the same form
    // as the others.
    for (const std::string name : {"empty.mkv", "noise.mp4", "truncated.mp4", "folder.mkv", "pipe.mkv", "missing.mkv"}) {
        const std::string file = (bad / name).string();
        // The pipe is opened here and not through run(), whose added "2>/dev/null" would come
        // after this "2>&1" and throw the messages away.
        FILE* pipe = ::popen((std::string(KORVEL_MEDIAINFO) + " " + file + " 2>&1").c_str(), "r");
        std::string out;
        std::array<char, 1024> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
        const int raw = ::pclose(pipe);
        // Exactly 1 is expected: a process that did not exit normally counts as -1, so a crash
        // does not pass for a refusal.
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << name << ": " << out;
        EXPECT_EQ(out.rfind("Cannot open file <" + file + ">\n", 0), 0u) << out;
        // More than five characters must follow the heading line, which asks for some reason
        // without fixing its words. The exact words are checked below for the folder and the pipe
        // only.
        EXPECT_GT(out.size(), ("Cannot open file <" + file + ">\n").size() + 5) << "a reason: " << out;
    }
    const std::pair<const char*, const char*> named[] = {{"folder.mkv", "The path names a folder, not a file."},
                                                         {"pipe.mkv", "The path names a pipe (FIFO), not a file."}};
    for (const auto& [name, reason] : named) {
        // The parentheses keep the error text in the output in spite of the redirection that run()
        // adds.
        const ToolRun r = run("(" + std::string(KORVEL_MEDIAINFO) + " " + (bad / name).string() + " 2>&1)");
        EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
    }
}

// Today's files, tiny and short: containers whose lines read differently, cover art, tags and
// names that read like ffmpeg's words, and extreme shapes. Every field korvel-mediainfo gives
// agrees with ffprobe, no stream is made up, and no good file is refused.
struct CorpusFile {
    std::string name;
    std::string ffmpegArguments;  // inputs and encoding, before the output name
    // The file named here must have no source of its own: make() works in two rounds, and all
    // files of the second are made side by side.
    std::string from = {};        // made from this corpus file instead ("-i" it first)
};

// This and kTone end in a space because encoding options are appended directly. At 25 frames a
// second, 0.4 seconds is 10 frames, and 64x48 is a 4:3 shape.
const std::string kPicture = "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.4 ";
const std::string kTone = "-f lavfi -i sine=duration=0.4:sample_rate=22050 ";
// The single quotes are for the shell, and the \n become real line breaks inside the tag. A reader
// that searched all of ffmpeg's output for such lines would find a stream 0:7, a duration of 0 or
// an error that is not there. The tags stand after the inputs, so they go to the output file.
const std::string kHostileTags =
    "-metadata title='Unknown format' -metadata comment='Video: h264, yuv420p, 1920x1080, 25 fps' "
    "-metadata artist='Could not find codec parameters' "
    "-metadata description='x\n  Stream #0:7: Video: h264, yuv420p, 1920x1080, 25 fps\nDuration: 00:00:00.00, start: 9' ";

// The entries are built from the strings above when the program starts, in order of definition, so
// those strings must stay above this table. "cover.jpg" and "upright.mp4" serve as sources for
// other entries and are not probed themselves. For "song.mp3" the cover is put first, which makes
// it input 0 and the tone input 1 in the -map options.
const std::vector<CorpusFile> kCorpus = {
    {"clip.webm", kPicture + kTone + "-c:v libvpx -b:v 100k -c:a libvorbis"},
    {"clip.wmv", kPicture + kTone + "-c:v wmv2 -c:a wmav2"},
    {"clip.asf", kPicture + kTone + "-c:v wmv1 -c:a wmav1 -f asf"},
    {"clip.3gp", "-f lavfi -i testsrc=size=176x144:rate=15:duration=0.4 -f lavfi -i sine=duration=0.4:sample_rate=8000 "
                 "-c:v h263 -c:a aac -ac 1 -ar 8000"},
    {"clip.mkv", kPicture + kTone + "-c:v libx264 -c:a aac"},
    {"clip.mp4", kPicture + kTone + "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"clip.avi", kPicture + kTone + "-c:v mpeg4 -c:a libmp3lame"},
    {"clip.mpg", kPicture + kTone + "-c:v mpeg2video -c:a mp2 -f vob"},
    {"cover.jpg", "-f lavfi -i testsrc=size=60x40:rate=1 -frames:v 1"},
    {"song.mp3", kTone + "-c:a libmp3lame -map 0 -map 1 -c:v copy -disposition:v attached_pic", "cover.jpg"},
    {"tags.mkv", kPicture + kTone + kHostileTags + "-c:v libx264 -c:a aac"},
    {"tags.mp4", kPicture + kTone + kHostileTags + "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"one-frame.mp4", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 1 -c:v libx264 -pix_fmt yuv420p"},
    {"one-second.mp4", "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p"},
    {"upright.mp4", "-f lavfi -i testsrc=size=96x48:rate=25:duration=0.4 -c:v libx264 -pix_fmt yuv420p"},
    {"rotated.mp4", "-c copy -metadata:s:v:0 rotate=90", "upright.mp4"},
    {"strip.avi", "-f lavfi -i testsrc=size=4000x8:rate=25:duration=0.2 -c:v mpeg4"},
    {"tone.wav", "-f lavfi -i sine=duration=0.3:sample_rate=8000 -c:a pcm_s16le"},
    // Languages that hold stream-line text: ffmpeg prints a language inside its stream's line,
    // line breaks and all.
    {"lang-kind.mkv", kPicture + kTone + "-c:v mpeg4 -c:a libvorbis "
                      "-metadata:s:a:0 language='x: Video: h264, yuv420p, 1920x1080, 25 fps'"},
    {"lang-tail.mkv", kPicture + kTone + "-c:v mpeg4 -c:a libvorbis "
                      "-metadata:s:v:0 language='x): Audio: mp3, 8000 Hz, mono, s16p, 8 kb/s (y'"},
    {"lang-lines.mkv", kPicture + kTone + "-c:v mpeg4 -c:a libvorbis "
                       "-metadata:s:v:0 language=eng "
                       "-metadata:s:a:0 language='eng): Audio: mp3, 44100 Hz, stereo\n  Stream #0:2(eng'"},
    {"lang-split.mkv", kPicture + kTone + "-c:v mpeg4 -c:a libvorbis "
                       "-metadata:s:v:0 language='x\n  Stream #0:5: Audio: aac, 44100 Hz, stereo\n    Metadata:\n      y'"},
    {"lang-lost.mkv", kPicture + kTone + "-c:v mpeg4 -c:a libvorbis "
                      "-metadata:s:a:0 language='eng): Video: h264, yuv420p, 64x48, 25 fps\n    Metadata:\n      y'"},
    {"lang-duration.mkv", kPicture + kTone + "-c:v mpeg4 -c:a libvorbis -metadata:s:a:0 "
                          "language='x\n  Duration: 09:00:00.00, start: 7.000000, bitrate: 1 kb/s\nUnknown format\n  (y'"},
};

// Good files under names that read like ffmpeg's lines, copied from corpus files.
const std::pair<std::string, std::string> kHostileNames[] = {
    {"n, comma, Audio: x.mp4", "clip.mp4"},
    {"Stream #0:3: Video: h264, yuv420p, 1920x1080, 25 fps, Unknown format.mkv", "clip.mkv"},
    {"Could not find codec parameters (Audio: none).avi", "clip.avi"},
    {"x\n  Duration: 00:00:00.00, start: 9\nInput #1, Stream #0:9: Audio: mp3, 8000 Hz, mono.webm", "clip.webm"},
};

// Inside single quotes the shell leaves spaces, commas, "#", parentheses and line breaks alone,
// which the hostile names need. The text itself must hold no single quote, as that would end the
// quoting.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Only the folder is made up front; make() fills it as tests ask for files. Each test can
// therefore run alone, and later tests reuse what is already there.
class TodaysCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new TempFolder; }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }

    // Makes the corpus files a test reads (and those they are made from), each once; the
    // ffmpeg runs of a round go side by side.
    static void make(const std::vector<std::string>& names) {
        // Grows to take in the sources too, so that asking for "rotated.mp4" also makes
        // "upright.mp4".
        std::set<std::string> wanted(names.begin(), names.end());
        if (wanted.contains("unknown-tag.wav")) wanted.insert("tone.wav");
        for (const auto& [hostile, from] : kHostileNames)
            if (wanted.contains(hostile)) wanted.insert(from);
        // Comes after the loop over hostile names, so that a source added there would bring its
        // own source along.
        for (const CorpusFile& f : kCorpus)
            if (wanted.contains(f.name) && !f.from.empty()) wanted.insert(f.from);
        // The first round makes the files that stand alone, the second those made from another
        // file, which must be finished by then.
        for (const bool second : {false, true}) {
            std::string commands;
            for (const CorpusFile& f : kCorpus) {
                // The last condition picks the round: with second false, entries that have a
                // source are skipped; with second true, those without one are. Files left by an
                // earlier call are kept.
                if (!wanted.contains(f.name) || fs::exists(path(f.name)) || f.from.empty() == second) continue;
                const std::string input = second ? "-i " + quoted(path(f.from)) + " " : "";
                commands += "ffmpeg -nostdin -hide_banner -loglevel error -y " + input + f.ffmpegArguments + " " +
                            quoted(path(f.name)) + " & ";
            }
            // "wait" holds the shell until all the background encoders are done. It hides their
            // exit codes, so success is judged by the files checked at the end. run()'s
            // redirection covers only "wait", so what ffmpeg complains about still reaches the
            // test's error output.
            if (!commands.empty()) run(commands + "wait");
        }
        // Copied after both rounds, when the sources exist.
        for (const auto& [hostile, from] : kHostileNames)
            if (wanted.contains(hostile) && !fs::exists(path(hostile))) fs::copy_file(path(from), path(hostile));
        if (wanted.contains("unknown-tag.wav") && !fs::exists(path("unknown-tag.wav"))) {
            // A WAV file whose format tag, 0x1234, ffmpeg does not know.
            std::string wav = ReadBytes(path("tone.wav"));
            // In a WAV file "fmt " is followed by a four-byte size and then by the format tag,
            // hence 4 + 4 = 8. The tag is stored low byte first, so 0x1234 is written as 0x34,
            // 0x12.
            const std::size_t tag = wav.find("fmt ") + 8;
            wav[tag] = '\x34';
            wav[tag + 1] = '\x12';
            WriteBytes(path("unknown-tag.wav"), wav);
        }
        // A fatal failure leaves only make(); the caller carries on with the file missing.
        for (const std::string& name : wanted) ASSERT_TRUE(fs::exists(path(name))) << name;
    }

    // The media files of the corpus that must be accepted.
    static std::vector<std::string> goodFiles() {
        // Leaves out the two entries that are only sources. "unknown-tag.wav" is in neither table,
        // so it does not get in here either.
        std::vector<std::string> names;
        for (const CorpusFile& f : kCorpus)
            if (f.name != "cover.jpg" && f.name != "upright.mp4") names.push_back(f.name);
        for (const auto& [name, from] : kHostileNames) names.push_back(name);
        return names;
    }

    // Unlike ToolRun it keeps error text apart from the output, so JSON can be parsed while
    // messages are checked on their own.
    struct Run {
        int status;
        std::string out, err;
    };
    // korvel-mediainfo on corpus files, in one run as the player probes one file after another;
    // with searchPath, that is its PATH (where it finds the tools).
    static Run mediainfo(const std::string& options, const std::vector<std::string>& names,
                         const std::string& searchPath = "") {
        make(names);
        // The same file is overwritten by each run, so its text is read before returning.
        const std::string err = path("mediainfo.err");
        // Setting PATH through env limits it to the tool and what the tool starts; the shell and
        // the test keep theirs.
        const std::string env = searchPath.empty() ? "" : "env PATH=" + quoted(searchPath) + " ";
        std::string files;
        for (const std::string& name : names) files += " " + quoted(path(name));
        // "--" ends the options, so that whatever follows is taken as a file. The redirection sits
        // inside the parentheses so that the one run() adds does not replace it.
        const ToolRun r = run("(" + env + KORVEL_MEDIAINFO + " " + options + " --" + files + " 2>" + quoted(err) + ")");
        return {r.status, r.out, ReadBytes(err)};
    }

    static TempFolder* folder_;
};
TempFolder* TodaysCorpus::folder_ = nullptr;

TEST_F(TodaysCorpus, EveryFieldAgreesWithFfprobe) {
    const common::NameMap audioNames = common::ReadMapFile(KORVEL_DATA_DIR "/audiomaps.txt").map;
    const common::NameMap videoNames = common::ReadMapFile(KORVEL_DATA_DIR "/videomaps.txt").map;
    const std::vector<std::string> names = goodFiles();
    // All the files go through one process, so anything carried over from one file to the next
    // would show up as a wrong field.
    const Run ours = mediainfo("--json", names);
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.err, "") << "no message: no refusal, no dropped stream, no failed thumbnail";
    std::map<std::string, Json> reports;
    std::istringstream out(ours.out);
    // The output holds one JSON object after another. The end is tested before each parse, because
    // parsing empty input throws. Reports are keyed by path, so a refused file leaves a gap
    // instead of shifting the others.
    for (Json info; out >> std::ws && out.peek() != EOF && (out >> info);) reports[info.value("FileName", "")] = info;
    std::string probes;
    // The results are stored under the file's position in the list, such as "0.ffprobe", and the
    // loop below reads them back by the same number.
    for (std::size_t i = 0; i < names.size(); ++i)
        probes += "ffprobe -v error -show_streams -show_format -of json " + quoted(path(names[i])) + " > " +
                  quoted(path(std::to_string(i) + ".ffprobe")) + " & ";
    run(probes + "wait");

    for (std::size_t n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n]);
        const auto report = reports.find(path(names[n]));
        if (report == reports.end()) {
            ADD_FAILURE() << "refused";
            // Goes on to the next name, so one refused file does not hide the results of the rest.
            continue;
        }
        const Json& info = report->second;
        const Json probe = Json::parse(ReadBytes(path(std::to_string(n) + ".ffprobe")));

        // ffmpeg prints durations in hundredths of a second and ffprobe in millionths, so the two
        // can differ by nearly 0.01 without either being wrong.
        EXPECT_NEAR(info["Duration"].get<double>(), std::stod(probe["format"]["duration"].get<std::string>()), 0.011);
        // ffprobe lists cover art as a video stream marked attached_pic. It is left out here, so a
        // report that shows the cover of "song.mp3" as video fails the count.
        std::vector<Json> theirs;
        for (const Json& s : probe["streams"])
            if ((s["codec_type"] == "audio" || s["codec_type"] == "video") &&
                s["disposition"].value("attached_pic", 0) == 0)
                theirs.push_back(s);
        std::vector<Json> records;
        for (const auto& [key, value] : info.items())
            if (key.rfind("Stream", 0) == 0) records.push_back(value);
        ASSERT_EQ(records.size(), theirs.size()) << "no phantom stream, none lost";
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Json& a = records[i];
            const Json& b = theirs[i];
            const std::string codec = b["codec_name"].get<std::string>();
            // The index is the stream's number in the file, not its place in this filtered list; a
            // skipped stream before it makes the two differ.
            EXPECT_EQ(a["Index"], b["index"]);
            if (b["codec_type"] == "video") {
                EXPECT_EQ(a["Type"], 2);
                // A codec that the map does not list is expected under ffprobe's own name for it.
                EXPECT_EQ(a["Compression"], videoNames.find(codec).value_or(codec));
                EXPECT_EQ(a["Width"], b["width"]);
                EXPECT_EQ(a["Height"], b["height"]);
                // The average rate is preferred; where ffprobe has none it writes "0/0", which
                // fraction() turns into 0, and r_frame_rate is used instead.
                double rate = fraction(b["avg_frame_rate"].get<std::string>());
                if (rate == 0) rate = fraction(b["r_frame_rate"].get<std::string>());
                EXPECT_NEAR(a["FPS"].get<double>(), rate, 0.01);
            } else {
                EXPECT_EQ(a["Type"], 1);
                EXPECT_EQ(a["Compression"], audioNames.find(codec).value_or(codec));
                EXPECT_EQ(a["Channels"], b["channels"]);
                EXPECT_EQ(a["SampleRate"].get<int>(), std::stoi(b["sample_rate"].get<std::string>()));
            }
        }
    }
}

// Sound of a format ffmpeg cannot decode is refused; nothing else in the corpus is.
TEST_F(TodaysCorpus, UnknownSoundIsRefused) {
    const Run r = mediainfo("", {"unknown-tag.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot open file <" + path("unknown-tag.wav") + ">\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Unsupported file format or the file is corrupted."), std::string::npos) << r.err;
}

// mpgtx only refines what ffmpeg found: without it, or with one that fails, the file is read.
TEST_F(TodaysCorpus, MpegFilesWithoutAWorkingMpgtx) {
    TempFolder tools;
    const std::string ffmpeg = run("command -v ffmpeg").out;
    // "command -v" ends its answer with a line break, which must not become part of the link's
    // target.
    fs::create_symlink(ffmpeg.substr(0, ffmpeg.find('\n')), tools / "ffmpeg");
    const Json withMpgtx = Json::parse(mediainfo("--json", {"clip.mpg"}).out);
    // The first round has no mpgtx at all. The second has a script that prints a believable aspect
    // and then exits with 3, to show that the output of a failed run is not used.
    for (const char* mpgtx : {"", "#!/bin/sh\necho 'Aspect ratio 16/9'; exit 3\n"}) {
        SCOPED_TRACE(mpgtx);
        if (*mpgtx) {
            WriteBytes(tools / "mpgtx", mpgtx);
            // Without the execute permission the script could not be started, and the round would
            // not test a tool that runs and fails.
            fs::permissions(tools / "mpgtx", fs::perms::owner_all);
        }
        const Run r = mediainfo("--json", {"clip.mpg"}, tools.path().string());
        ASSERT_EQ(r.status, 0) << r.err;
        const Json info = Json::parse(r.out);
        EXPECT_EQ(info["Stream0"]["Width"], 64);
        EXPECT_FLOAT_EQ(info["Stream0"]["FPS"].get<float>(), 25);
        // Without mpgtx the aspect stays at 1. A value of 1.7778 in the second round would mean
        // that the failing script's 16/9 had been believed.
        EXPECT_FLOAT_EQ(info["Stream0"]["DisplayAR"].get<float>(), 1);
        // Bit rate and duration must be the same with and without mpgtx, so neither may depend on
        // it.
        EXPECT_EQ(info["Stream0"]["BitRate"], withMpgtx["Stream0"]["BitRate"]);
        EXPECT_EQ(info["Duration"], withMpgtx["Duration"]);
    }
    EXPECT_FLOAT_EQ(withMpgtx["Stream0"]["DisplayAR"].get<float>(), 4.0f / 3.0f);  // what mpgtx adds
}

}  // namespace
}  // namespace korvel::test
