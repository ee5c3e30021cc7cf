/*
 * Runs the delay reader over an AVI that ffmpeg writes on the spot, then checks which stream is
 * audio and that its delay is plausible. Without ffmpeg on the machine the test is skipped, not
 * failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "player/probe/avi_delay.h"
#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -loglevel quiet -version >/dev/null 2>&1") == 0; }

// A real muxer's file: a video stream, then MP3 audio that starts half a second late.
TEST(AviDelayWithFfmpeg, FindsTheLateMp3Stream) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    korvel::test::TempFolder folder;
    const std::string path = (folder / "late audio.avi").string();
    // The path goes in single quotes because the file name holds a blank, at which the shell would
    // split it.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y"
        " -f lavfi -i testsrc=size=160x120:rate=25:duration=3"
        " -f lavfi -i sine=frequency=440:duration=3 -af adelay=500"
        " -map 0:v -map 1:a -c:v mpeg4 -c:a libmp3lame -b:a 64k '" +
        path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    clsAVIDelay avi;
    ASSERT_TRUE(avi.OpenFile(path));
    ASSERT_EQ(avi.StreamCount(), 2);
    EXPECT_FALSE(avi.StreamIsAudio(0));
    ASSERT_TRUE(avi.StreamIsAudio(1));
    // Zero as the lower bound also rules out the negative markers -1 and -2.
    EXPECT_GE(avi.StreamDelay(1), 0);
    EXPECT_LT(avi.StreamDelay(1), 3000);
}

}  // namespace
}  // namespace korvel::probe
