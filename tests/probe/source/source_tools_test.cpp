// The whole probe with the real tools: ffmpeg and mpgtx run through the real runner on files
// that ffmpeg makes for the test, good ones and every kind of bad one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "player/common/name_map.h"
#include "player/probe/piped_tool_runner.h"
#include "player/probe/source.h"
#include "player/probe/stream_lines.h"
#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

namespace fs = std::filesystem;

// The program's full path from PATH; empty when it is not installed.
std::string Installed(const std::string& name) {
    // Building a string from a null pointer is undefined, so an unset PATH is read as empty; the
    // loop then does not run and the result is empty.
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    // The folders are tried in the order of PATH, and the first one with an executable entry of
    // that name wins. Empty parts are skipped rather than read as the current folder.
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return fs::path(folder) / name;
    return {};
}

// Each test makes its own media file with ffmpeg, probes it through the real runner and checks
// what came back. Exact values are expected where the making of the file fixes them, and bounds
// where the encoder decides.
class SourceWithTools : public ::testing::Test {
protected:
    // This is done in SetUp because a skip there keeps the test body from running. A missing mpgtx
    // skips nothing here; the tests that depend on it check for themselves.
    void SetUp() override {
        ctx.ffmpeg = Installed("ffmpeg");
        ctx.mpgtx = Installed("mpgtx");
        if (ctx.ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
        fs::create_directory(folder / "work");
        // A small green picture, easy to tell from a grabbed one by its size and colour.
        ctx.defaultAudioPicture = QImage(8, 8, QImage::Format_RGB32);
        ctx.defaultAudioPicture.fill(Qt::green);
        ctx.work = {(folder / "work/analyse.txt").string(), (folder / "work/mpgtx.txt").string(),
                    (folder / "work/img.jpg").string()};
    }
    // Runs ffmpeg with these arguments to make a file in the test folder.
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = (folder / name).string();
        // The shell splits the arguments, so callers quote paths inside them. The output path is
        // put in single quotes, which allows spaces and brackets in a name but not a single quote.
        const std::string command =
            ctx.ffmpeg + " -nostdin -hide_banner -loglevel error -y " + arguments + " '" + path + "'";
        // A failed run is reported, but the path is still returned and the test goes on, so later
        // failures may follow from this one.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    bool WorkFolderEmpty() const { return fs::is_empty(folder / "work"); }

    test::TempFolder folder;
    PipedToolRunner runner{{}};
    common::RecordedMessages messages;
    // The names come from the program's own data files, so names expected below, such as "H.264 /
    // AVC", change with those files.
    common::NameMap audioNames = common::ReadMapFile(KORVEL_DATA_DIR "/audiomaps.txt").map;
    common::NameMap videoNames = common::ReadMapFile(KORVEL_DATA_DIR "/videomaps.txt").map;
    ProbeContext ctx{.runner = runner,
                     .messages = messages,
                     .audioNames = audioNames,
                     .videoNames = videoNames};
    clsSource source;
};

// Both strings end in a space so that further inputs and options can be joined straight on. The
// source is 320x240 at 25 fps for 3 seconds, the figures FilmWithSound expects back.
const std::string kTestVideo = "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 ";
const std::string kTestSound = "-f lavfi -i sine=duration=3 ";

TEST_F(SourceWithTools, FilmWithSound) {
    // The name holds spaces and brackets to check that they get through the real command lines.
    // The sine source is mono; "-ac 2" makes the two channels expected below.
    const std::string path =
        Make("my film (2024).mp4", kTestVideo + kTestSound + "-c:v libx264 -c:a aac -ac 2");
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    EXPECT_TRUE(WorkFolderEmpty());
    EXPECT_FLOAT_EQ(source.Duration, 3);
    ASSERT_EQ(source.StreamCount(), 2);
    EXPECT_EQ(source.streams[0].Compression, "H.264 / AVC");
    EXPECT_EQ(source.streams[0].Width, 320);
    EXPECT_EQ(source.streams[0].Height, 240);
    EXPECT_FLOAT_EQ(source.streams[0].FPS, 25);
    EXPECT_EQ(source.streams[1].Compression, "AAC");
    EXPECT_EQ(source.streams[1].Channels, 2);
    EXPECT_EQ(source.streams[1].SampleRate, 44100);
    // The encoder settles the exact rate, so the test asks just for one to be found.
    EXPECT_GT(source.streams[1].BitRate, 0);
    EXPECT_FALSE(source.StreamImage(0).isNull());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SourceWithTools, SurroundSound) {
    // The pan filter copies the one channel into the six of a 5.1 layout, which the probe must
    // count as 6, not 5.
    const std::string path =
        Make("surround.m4a", kTestSound + "-af \"pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0\" -c:a aac");
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    ASSERT_EQ(source.StreamCount(), 1);
    EXPECT_EQ(source.streams[0].Channels, 6);
    // Without a video stream or a cover, the entry gets the stock picture.
    EXPECT_EQ(ctx.entryPicture, ctx.defaultAudioPicture);
}

TEST_F(SourceWithTools, WidescreenMpeg) {
    if (ctx.mpgtx.empty()) GTEST_SKIP() << "mpgtx is not installed";
    // The frame is 720x576, a ratio of 1.25, so the 16:9 expected below can come only from the
    // aspect written into the stream. The ilme and ildct flags make the encoder code it as
    // interlaced.
    const std::string path = Make(
        "wide.mpg", "-f lavfi -i testsrc=size=720x576:rate=25:duration=3 " + kTestSound +
                        "-c:v mpeg2video -aspect 16:9 -flags +ilme+ildct -top 1 -c:a mp2 -b:a 128k -f vob");
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    EXPECT_TRUE(WorkFolderEmpty());
    ASSERT_EQ(source.StreamCount(), 2);
    EXPECT_EQ(source.streams[0].DisplayAR, 16.0f / 9.0f);
    EXPECT_TRUE(source.streams[0].Interlaced);
    EXPECT_GT(source.streams[0].BitRate, 0);
    EXPECT_NE(ctx.streamReport.find("DIsplay AR  : Widescreen (16:9)"), std::string::npos);
}

TEST_F(SourceWithTools, AviWithMp3) {
    const std::string path = Make("clip.avi", kTestVideo + kTestSound + "-c:v mpeg4 -c:a libmp3lame");
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    EXPECT_TRUE(source.IsAVI());
    ASSERT_EQ(source.StreamCount(), 2);
    EXPECT_EQ(source.streams[1].Compression, "MPEG Audio Layer 3");
    // The length of the delay depends on the encoder, but it must be determined: -1 would mean
    // that it was not.
    EXPECT_GE(source.streams[1].Delay, 0);
}

// Names ffmpeg and mpgtx would read as options or protocols, given relative from the folder
// that holds them: both tools read the file, and the grab (run in the tool's folder) finds it.
TEST_F(SourceWithTools, HostileRelativeNamesAreReadAsFiles) {
    if (ctx.mpgtx.empty()) GTEST_SKIP() << "mpgtx is not installed";
    // Made once under a plain name and then copied, which saves an encoding for each name.
    const std::string made =
        Make("made.mpg", "-f lavfi -i testsrc=size=720x576:rate=25:duration=3 " + kTestSound +
                             "-c:v mpeg2video -aspect 16:9 -c:a mp2 -b:a 128k -f vob");
    const struct InFolder {
        // Read before the constructor's body changes the folder. The destructor goes back to it
        // even when an ASSERT leaves the test early, and before the fixture deletes the test
        // folder.
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    } inFolder(folder.path());
    for (const std::string name : {"-x.mpg", "pipe:1.mpg", "a b;$(touch hit) `y`.mpg"}) {
        SCOPED_TRACE(name);
        fs::copy_file(made, folder / name);
        // The recorded messages are shared by all rounds, so old ones would blur the check for
        // this name.
        messages.shown.clear();
        ASSERT_TRUE(source.GetVideoInformation(name, ctx)) << ctx.failureReason;
        ASSERT_EQ(source.StreamCount(), 2);
        EXPECT_EQ(source.streams[0].DisplayAR, 16.0f / 9.0f);  // from mpgtx
        EXPECT_GT(source.streams[0].BitRate, 0);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;  // the thumbnail was grabbed
        // 720x576 fits as 90x72, an exact eighth each way.
        EXPECT_EQ(source.StreamImage(0).size(), QSize(90, 72));
        EXPECT_TRUE(WorkFolderEmpty());
    }
    // The third name would create this file in the current folder if a shell there ever ran the
    // command inside it.
    EXPECT_FALSE(fs::exists(folder / "hit"));
}

// Pictures of today's awkward files: each is grabbed (no message), at the size it is shown at.
TEST_F(SourceWithTools, PicturesOfShortTurnedAndStripShapedFiles) {
    const std::string tiny = "-f lavfi -i testsrc=size=64x48:rate=25";
    // 96x48 is twice as wide as high, so after a quarter turn the picture must be twice as high as
    // wide.
    const std::string upright =
        Make("upright.mp4", "-f lavfi -i testsrc=size=96x48:rate=25:duration=0.4 -c:v libx264 -pix_fmt yuv420p");
    struct Case {
        std::string path;
        QSize picture;
    };
    // The pictures stay within 90x72. 64x48 at 90 wide would be 67.5 high and becomes 68; the
    // turned 48x96 is limited by its height and becomes 36x72; 4000x8 would be 0.18 high and is
    // held at 2. The rotated file copies the upright one and adds just the turn.
    const Case cases[] = {
        {Make("one-frame.mp4", tiny + " -frames:v 1 -c:v libx264 -pix_fmt yuv420p"), QSize(90, 68)},
        {Make("one-second.mp4", tiny + ":duration=1 -c:v libx264 -pix_fmt yuv420p"), QSize(90, 68)},
        {Make("rotated.mp4", "-i '" + upright + "' -c copy -metadata:s:v:0 rotate=90"), QSize(36, 72)},
        {Make("strip.avi", "-f lavfi -i testsrc=size=4000x8:rate=25:duration=0.2 -c:v mpeg4"), QSize(90, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messages.shown.clear();
        ASSERT_TRUE(source.GetVideoInformation(c.path, ctx)) << ctx.failureReason;
        ASSERT_EQ(source.StreamCount(), 1);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
        EXPECT_EQ(source.StreamImage(0).size(), c.picture);
        EXPECT_EQ(ctx.entryPicture.size(), c.picture);
        EXPECT_TRUE(WorkFolderEmpty());
    }

    // Upright: testsrc's colour bars run across the frame; turned a quarter, they run down it,
    // so the colours change along the picture's height and stay along a row.
    ASSERT_TRUE(source.GetVideoInformation((folder / "rotated.mp4").string(), ctx));
    const QImage turned = source.StreamImage(0);
    // The three channel differences are added up and must pass 120 of a possible 765, so small
    // shifts from compression and scaling do not count as a new colour.
    const auto differ = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120;
    };
    // Walks down column 10 and counts the jumps between each pixel and the one above it, starting
    // at 1 because the top pixel has none above.
    int changesDown = 0;
    for (int y = 1; y < turned.height(); ++y)
        changesDown += differ(turned.pixelColor(10, y - 1), turned.pixelColor(10, y));
    EXPECT_GE(changesDown, 6);  // squeezed upright bars give about 3
}

TEST_F(SourceWithTools, CoverArtIsTheSongsPicture) {
    const std::string cover = Make("cover.png", "-f lavfi -i color=c=red:size=60x40 -frames:v 1");
    // The cover is mapped first, so the picture comes before the sound in the file, the reverse of
    // the faked song in the other test file. The attached_pic mark makes it a cover.
    const std::string song = Make("song.mp3", "-i '" + cover + "' " + kTestSound +
                                                  "-map 0 -map 1 -c:a libmp3lame -c:v copy -disposition:v attached_pic");
    ASSERT_TRUE(source.GetVideoInformation(song, ctx)) << ctx.failureReason;
    ASSERT_EQ(source.StreamCount(), 1);
    EXPECT_EQ(source.streams[0].Type, kAudioStream);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    // Stops the test if the size is wrong, since the pixel read below must lie inside the picture.
    ASSERT_EQ(ctx.entryPicture.size(), QSize(90, 60));
    // The limits leave room for what scaling and a lossy picture format do to pure red.
    EXPECT_GT(ctx.entryPicture.pixelColor(45, 30).red(), 200);
    EXPECT_LT(ctx.entryPicture.pixelColor(45, 30).green(), 60);
}

// mpgtx only refines what ffmpeg found: a missing one refuses nothing.
TEST_F(SourceWithTools, MpegFileWithoutMpgtx) {
    const std::string path = Make("clip.mpg", "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.4 -c:v mpeg2video -f vob");
    // Nothing exists at this path, so starting the tool fails. The rate must then come from
    // ffmpeg, and a bit rate must still be found.
    ctx.mpgtx = (folder / "no-such-mpgtx").string();
    ASSERT_TRUE(source.GetVideoInformation(path, ctx)) << ctx.failureReason;
    ASSERT_EQ(source.StreamCount(), 1);
    EXPECT_FLOAT_EQ(source.streams[0].FPS, 25);
    EXPECT_GT(source.streams[0].BitRate, 0);
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(SourceWithTools, BadFilesAreRefusedWithAReason) {
    const std::string film = Make("film.mp4", kTestVideo + "-c:v libx264");
    const std::string whole = test::ReadBytes(film);
    // By default ffmpeg writes an MP4's index at the end, so the first third has lost it and
    // cannot be opened.
    test::WriteBytes(folder / "truncated.mp4", whole.substr(0, whole.size() / 3));
    std::string corrupt = whole;
    // Every seventh byte is changed, from the very first, which also damages the header. XOR with
    // a value other than zero changes the byte in each case.
    for (std::size_t at = 0; at < corrupt.size(); at += 7)
        corrupt[at] = static_cast<char>(corrupt[at] ^ 0x5A);
    test::WriteBytes(folder / "corrupt.mp4", corrupt);
    std::string noise;
    // The unsigned product wraps in a defined way, so the noise looks random but is the same in
    // each run.
    for (int i = 0; i < 65536; ++i) noise += static_cast<char>((i * 2654435761u) >> 13);
    test::WriteBytes(folder / "noise.mkv", noise);
    test::WriteBytes(folder / "empty.mp3", "");
    fs::create_directory(folder / "folder.avi");
    // One subtitle line is enough for a sound Matroska file that holds neither picture nor sound,
    // so it is refused for having no streams, not for its format.
    test::WriteBytes(folder / "words.srt", "1\r\n00:00:00,000 --> 00:00:01,000\r\nHello\r\n\r\n");
    const std::string subtitles =
        Make("subtitles.mkv", "-i '" + (folder / "words.srt").string() + "' -c:s copy");

    // An absent file gets the same reason as a damaged one, whereas a folder is refused with a
    // reason of its own.
    const std::pair<std::string, std::string> cases[] = {
        {(folder / "truncated.mp4").string(), kUnsupportedFormatText},
        {(folder / "corrupt.mp4").string(), kUnsupportedFormatText},
        {(folder / "noise.mkv").string(), kUnsupportedFormatText},
        {(folder / "empty.mp3").string(), kUnsupportedFormatText},
        {(folder / "folder.avi").string(), "The path names a folder, not a file."},  // no tool run
        {(folder / "absent.avi").string(), kUnsupportedFormatText},
        {subtitles, kNoStreamsText},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        ctx.failureReason.clear();
        EXPECT_FALSE(source.GetVideoInformation(path, ctx));
        EXPECT_EQ(ctx.failureReason, reason);
        EXPECT_TRUE(WorkFolderEmpty());
    }
}

TEST_F(SourceWithTools, UnreadableFile) {
    // Permissions do not hold root back, so the file would be read and the test would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = Make("locked.mp4", kTestVideo + "-c:v libx264");
    ::chmod(path.c_str(), 0);
    EXPECT_FALSE(source.GetVideoInformation(path, ctx));
    EXPECT_EQ(ctx.failureReason, kUnsupportedFormatText);
}

TEST_F(SourceWithTools, ToolsThatHangOrAreMissing) {
    const std::string hanging = (folder / "ffmpeg-hangs").string();
    // exec puts sleep in place of the shell, so stopping the started process stops the sleep too
    // and leaves no child running.
    test::WriteBytes(hanging, "#!/bin/sh\nexec sleep 30\n");
    ::chmod(hanging.c_str(), 0755);
    // Has to come before ctx.ffmpeg is replaced, because Make runs whatever program that names.
    const std::string path = Make("film.mp4", kTestVideo + "-c:v libx264");

    ctx.ffmpeg = hanging;
    // Far below the script's 30 seconds, so the runner must stop the tool and the test stays
    // quick.
    ctx.probeTimeoutMs = 300;
    EXPECT_FALSE(source.GetVideoInformation(path, ctx));
    EXPECT_NE(ctx.failureReason.find("did not finish"), std::string::npos) << ctx.failureReason;
    EXPECT_TRUE(WorkFolderEmpty());

    // This program cannot be started at all, which must give a different reason from one that
    // started and hung.
    ctx.ffmpeg = (folder / "no-such-ffmpeg").string();
    EXPECT_FALSE(source.GetVideoInformation(path, ctx));
    EXPECT_NE(ctx.failureReason.find("Could not create piped process"), std::string::npos)
        << ctx.failureReason;
    EXPECT_TRUE(WorkFolderEmpty());
}

}  // namespace
}  // namespace korvel::probe
