// The progress bar's preview frames: the grab command and the bounded cache of frames per file.

#include "player/probe/preview_frames.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvel::probe {
namespace {

TEST(PreviewFrames, TheSeekComesBeforeTheInputAndIsNotMadeExact) {
    const ToolCommand command = PreviewFrameCommand("/usr/bin/ffmpeg", "-i x.mkv", 5400123, "/w/img.jpg");
    const std::vector<std::string>& a = command.argv;
    const auto at = [&](const std::string& word) { return std::find(a.begin(), a.end(), word) - a.begin(); };
    ASSERT_LT(at("-ss"), static_cast<long>(a.size()) - 1);
    EXPECT_EQ(a[static_cast<std::size_t>(at("-ss")) + 1], "5400.123");
    EXPECT_LT(at("-noaccurate_seek"), at("-i"));
    EXPECT_LT(at("-ss"), at("-i"));
    // The file stays one argument that cannot be read as an option.
    EXPECT_EQ(a[static_cast<std::size_t>(at("-i")) + 1], "./-i x.mkv");
    EXPECT_EQ(a[static_cast<std::size_t>(at("-frames:v")) + 1], "1");
    EXPECT_EQ(a.back(), "/w/img.jpg");
    EXPECT_EQ(PreviewFrameCommand("ffmpeg", "/a.mkv", 7, "i.jpg").argv[static_cast<std::size_t>(at("-ss")) + 1],
              "0.007");
}

QImage Frame(int width = 160, int height = 90) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

TEST(PreviewFrames, TheCacheKeepsFramesPerFileAsItIsNow) {
    PreviewCache cache;
    const FileStamp stamp{100, 1, 2, 3};
    cache.Store("/a.mkv", stamp, 1000, Frame());
    EXPECT_TRUE(cache.Find("/a.mkv", stamp, 1000));
    EXPECT_FALSE(cache.Find("/a.mkv", stamp, 2000));
    EXPECT_FALSE(cache.Find("/b.mkv", stamp, 1000));
    // The same path rewritten is another file.
    EXPECT_FALSE(cache.Find("/a.mkv", FileStamp{100, 1, 2, 4}, 1000));
    // No frame is kept as none.
    cache.Store("/a.mkv", stamp, 3000, QImage());
    EXPECT_FALSE(cache.Find("/a.mkv", stamp, 3000));
    EXPECT_EQ(cache.frames(), 1u);
}

TEST(PreviewFrames, TheCacheDropsTheLeastRecentlyUsedFramesBeyondItsBound) {
    const std::size_t frameBytes = static_cast<std::size_t>(Frame().sizeInBytes());
    PreviewCache cache(3 * frameBytes);
    const FileStamp stamp{100, 1, 2, 3};
    for (long long t : {0, 1000, 2000}) cache.Store("/a.mkv", stamp, t, Frame());
    EXPECT_TRUE(cache.Find("/a.mkv", stamp, 0));  // used again: the oldest is now 1000
    cache.Store("/b.mkv", stamp, 0, Frame());
    EXPECT_EQ(cache.frames(), 3u);
    EXPECT_EQ(cache.bytes(), 3 * frameBytes);
    EXPECT_TRUE(cache.Find("/a.mkv", stamp, 0));
    EXPECT_FALSE(cache.Find("/a.mkv", stamp, 1000));
    EXPECT_TRUE(cache.Find("/a.mkv", stamp, 2000));
    EXPECT_TRUE(cache.Find("/b.mkv", stamp, 0));
    // Stored again: replaced, not counted twice.
    cache.Store("/b.mkv", stamp, 0, Frame());
    EXPECT_EQ(cache.bytes(), 3 * frameBytes);
    // A frame larger than the whole bound is not kept at all.
    cache.Store("/c.mkv", stamp, 0, Frame(1600, 900));
    EXPECT_FALSE(cache.Find("/c.mkv", stamp, 0));
    EXPECT_EQ(cache.frames(), 3u);
}

}  // namespace
}  // namespace korvel::probe
