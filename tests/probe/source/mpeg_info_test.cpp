// What mpgtx tells about MPEG files, and the video bit rate worked out from the file's size.

#include "player/probe/mpeg_info.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

MpegInfo ReadFixture(const std::string& name) {
    return ReadMpegInfo(test::ReadBytes(std::string(KORVEL_SOURCE_FIXTURES "/") + name));
}

TEST(MpegInfo, TodaysMpgtx) {
    const MpegInfo normal = ReadFixture("normal.mpg.mpgtx.txt");
    EXPECT_FLOAT_EQ(normal.aspectRatio, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(normal.frameRate, 25);
    EXPECT_FALSE(normal.interlaced);  // "Not interlaced"

    const MpegInfo wide = ReadFixture("wide.mpg.mpgtx.txt");
    EXPECT_EQ(wide.aspectRatio, 16.0f / 9.0f);
    EXPECT_FALSE(wide.interlaced);

    const MpegInfo interlaced = ReadFixture("top_field_first.mpg.mpgtx.txt");
    EXPECT_EQ(interlaced.aspectRatio, 1.0f);
    EXPECT_TRUE(interlaced.interlaced);  // "Interlaced, chroma format: 4:2:0"
}

TEST(MpegInfo, Lines) {
    struct Case {
        const char* text;
        float aspect, fps;
        bool interlaced;
    };
    const Case cases[] = {
        {"  Aspect ratio 2.21/1 (cinema)\r\n", 2.21f, 0, false},
        {"  Aspect ratio 3/2\r\n", 0, 0, false},
        {" Aspect ratio 4/3 (one blank short)\r\n", 0, 0, false},
        {"  Size [352 x 288]  29.97 fps  1.15 Mbps\r\n", 0, 29.97f, false},
        {"  interlaced\r\n", 0, 0, true},  // older mpgtx
        {"  Not interlaced\r\n  Frame rate unknown fps\r\n", 0, 0, false},
        // The last line that names them wins; interlacing, once seen, stays.
        {"  Aspect ratio 4/3\n  Aspect ratio 16/9\n  Interlaced\n  Not interlaced\n  10 fps\n", 16.0f / 9.0f,
         10, true},
        {" fps\r\n", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MpegInfo info = ReadMpegInfo(std::string("mpgtx -i a.mpg\r\n") + c.text);
        EXPECT_FLOAT_EQ(info.aspectRatio, c.aspect);
        EXPECT_FLOAT_EQ(info.frameRate, c.fps);
        EXPECT_EQ(info.interlaced, c.interlaced);
    }
}

// mpgtx repeats the file's name; neither it nor the command line is read as mpgtx's words.
TEST(MpegInfo, NamesAreNotRead) {
    const std::string name = "./Interlaced 12 fps.mpg";
    const std::string command = "/usr/bin/mpgtx -i \"" + name + "\"";
    const MpegInfo info = ReadMpegInfo(command + "\r\n" + name + "\r\n  Not interlaced, chroma format: 4:2:0\r\n" +
                                       "  Size [720 x 576]     25.00 fps    104.86 Mbps\r\n" + name + "\r\n",
                                       {command, name});
    EXPECT_FLOAT_EQ(info.aspectRatio, 0);
    EXPECT_FLOAT_EQ(info.frameRate, 25);
    EXPECT_FALSE(info.interlaced);
}

TEST(MpegInfo, OnlyTheFirstVideoStreamIsRefined) {
    std::vector<StreamRecord> streams(3);
    streams[0].Type = kAudioStream;
    streams[1].Type = kVideoStream;
    streams[1].FPS = 30;
    streams[2].Type = kVideoStream;
    ApplyMpegInfo({16.0f / 9.0f, 25, true}, streams);
    EXPECT_FLOAT_EQ(streams[1].FPS, 25);
    EXPECT_FLOAT_EQ(streams[1].DisplayAR, 16.0f / 9.0f);
    EXPECT_TRUE(streams[1].Interlaced);
    EXPECT_FLOAT_EQ(streams[2].DisplayAR, 0);
    EXPECT_FLOAT_EQ(streams[0].FPS, 0);

    ApplyMpegInfo({}, streams);  // nothing reported changes nothing
    EXPECT_FLOAT_EQ(streams[1].FPS, 25);
    EXPECT_TRUE(streams[1].Interlaced);
}

TEST(MpegInfo, VideoBitRate) {
    std::vector<StreamRecord> streams(3);
    streams[0].Type = kVideoStream;
    streams[0].BitRate = 999;
    streams[1].Type = kAudioStream;
    streams[1].BitRate = 128;
    streams[2].Type = kAudioStream;
    streams[2].BitRate = 64;
    // 1,000,000 bytes in 8 s: 125,000 bytes/s, 1000 kbit/s, less 192 for the sound.
    EXPECT_EQ(MpegVideoBitRate(1'000'000, 8, streams), 808);
    // 1001 bytes in 2 s: 500.5 bytes/s rounds to the even 500; 4 kbit/s.
    EXPECT_EQ(MpegVideoBitRate(1001, 2, {}), 4);
    // 62,437 bytes/s is 499.496 kbit/s: 499.
    EXPECT_EQ(MpegVideoBitRate(62'437, 1, {}), 499);
    EXPECT_EQ(MpegVideoBitRate(1000, 0, streams), std::nullopt);
}

TEST(MpegInfo, Extensions) {
    for (const char* path : {"/m/a.mpg", "/m/a.VOB", "a.mpeg", "a.m2p", "a.mpv", "/x.y/a.M1V", "a.m2v"})
        EXPECT_TRUE(IsMpegPath(path)) << path;
    for (const char* path : {"/m/a.mp4", "a.mpg.avi", "mpg", "/m.mpg/a", "a.ts"})
        EXPECT_FALSE(IsMpegPath(path)) << path;
}

}  // namespace
}  // namespace korvel::probe
