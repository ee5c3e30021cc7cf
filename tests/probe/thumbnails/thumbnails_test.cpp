// Thumbnail size, grab position and command, and the choice of every stream's picture.

#include "player/probe/source.h"
#include "player/probe/thumbnails.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

namespace korvel::probe {
namespace {

TEST(Thumbnails, SizeFitsTheBoxWithEvenSides) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1920, 1080, 90, 52},  // 50.625 rounds to 51, odd, so 52
        {720, 576, 90, 72},    // equal ratios: the height rule
        {640, 480, 90, 68},    // 67.5 to the even 68
        {320, 240, 90, 68},
        {480, 640, 54, 72},    // portrait
        {0, 480, 0, 480},      // no size: factor 1
        {45, 36, 90, 72},      // small pictures are enlarged to the box
        {91, 1, 90, 2},        // a 1-pixel side is made even
        {4000, 8, 90, 2},      // 0.18 would be no picture: no side below 2
        {8, 4000, 2, 72},
        {100000, 1, 90, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThumbnailSize(c.width, c.height), std::make_pair(c.expectedWidth, c.expectedHeight))
            << c.width << "x" << c.height;
    }
}

// A stream shown a quarter turned is fitted upright: ffmpeg turns the frame when it grabs.
TEST(Thumbnails, GrabSizeFollowsTheRotation) {
    struct Case {
        std::int32_t rotation, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{0, 90, 52}, {90, 40, 72}, {270, 40, 72}, {180, 90, 52}, {-90, 40, 72}, {360, 90, 52}};
    for (const Case& c : cases) {
        StreamRecord stream;
        stream.Type = kVideoStream;
        stream.Width = 1920;
        stream.Height = 1080;
        stream.Rotation = c.rotation;
        EXPECT_EQ(GrabSize(stream), std::make_pair(c.expectedWidth, c.expectedHeight)) << c.rotation;
    }
}

TEST(Thumbnails, GrabCommandSeeksATenthIn) {
    EXPECT_FLOAT_EQ(GrabPosition(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(GrabPosition(2.0f), 0.2f);
    EXPECT_FLOAT_EQ(GrabPosition(60.0f), 6.0f);
    // Short files are grabbed inside: 1 second would be past the end of these.
    EXPECT_FLOAT_EQ(GrabPosition(1.0f), 0);
    EXPECT_FLOAT_EQ(GrabPosition(1.49f), 0);
    EXPECT_FLOAT_EQ(GrabPosition(0.04f), 0);
    EXPECT_FLOAT_EQ(GrabPosition(0), 0);

    const ToolCommand command = GrabThumbnailCommand("/usr/bin/ffmpeg", "/m/my film;$(x).mkv", 90, 68,
                                                     GrabPosition(2.0f), "/w/img.jpg");
    const std::vector<std::string> expected = {
        "/usr/bin/ffmpeg", "-ss", "0.2", "-i", "/m/my film;$(x).mkv", "-vframes", "1", "-sws_flags",
        "fast_bilinear", "-an", "-analyzeduration", "5M", "-s", "90x68", "-f", "image2", "/w/img.jpg"};
    EXPECT_EQ(command.argv, expected);
    EXPECT_EQ(GrabThumbnailCommand("f", "p", 90, 52, 6.0f, "i").argv[2], "6");
}

// ffmpeg reads "-x.mp4" as an option and "pipe:1.mp4" as a protocol; with "./" in front both
// are files.
TEST(Thumbnails, GrabCommandNamesAnyFileAsAFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"-x.mp4", "./-x.mp4"},
        {"pipe:1.mp4", "./pipe:1.mp4"},
        {"file:a.mp4", "./file:a.mp4"},
        {"-", "./-"},
        {"sub/-y.mkv", "./sub/-y.mkv"},
        {"my film; rm -rf ~ $(x) `y` | z & '.mkv", "./my film; rm -rf ~ $(x) `y` | z & '.mkv"},
        {"/m/-x.mp4", "/m/-x.mp4"},
        {"/m/pipe:1.mp4", "/m/pipe:1.mp4"},
    };
    for (const auto& [path, argument] : cases) {
        const ToolCommand command = GrabThumbnailCommand("/usr/bin/ffmpeg", path, 90, 68, 1.0f, "/w/img.jpg");
        ASSERT_EQ(command.argv.size(), 17u) << path;
        EXPECT_EQ(command.argv[3], "-i") << path;
        EXPECT_EQ(command.argv[4], argument);
    }
}

// Writes a picture for grabs of files whose name holds "good", and for grabs at the start of
// files whose name holds "start"; nothing for the rest.
struct GrabbingRunner : ToolRunner {
    std::vector<ToolCommand> grabs;
    bool RunPipedCommand(const ToolCommand&, const std::string&, const std::string&, int) override { return true; }
    bool RunShellCommand(const ToolCommand& command, bool wait, bool, int) override {
        EXPECT_TRUE(wait);
        grabs.push_back(command);
        const bool seeks = command.argv[1] == "-ss";
        const std::string& path = command.argv[seeks ? 4 : 2];
        if (path.find("good") != std::string::npos ||
            (path.find("start") != std::string::npos && seeks && command.argv[2] == "0")) {
            QImage frame(90, 52, QImage::Format_RGB32);
            frame.fill(Qt::red);
            frame.save(QString::fromStdString(command.argv.back()), "JPG");
        }
        return true;
    }
};

class PicturesTest : public ::testing::Test {
protected:
    PicturesTest() {
        videoPicture.fill(Qt::blue);
        audioPicture.fill(Qt::green);
        ctx.defaultVideoPicture = videoPicture;
        ctx.defaultAudioPicture = audioPicture;
        ctx.work = {(folder / "analyse.txt").string(), (folder / "mpgtx.txt").string(), (folder / "img.jpg").string()};
    }
    static StreamRecord stream(std::int32_t type, int width = 0, int height = 0) {
        StreamRecord s;
        s.Type = type;
        s.Width = width;
        s.Height = height;
        return s;
    }
    test::TempFolder folder;
    QImage videoPicture{8, 8, QImage::Format_RGB32};
    QImage audioPicture{8, 8, QImage::Format_RGB32};
    GrabbingRunner runner;
    common::RecordedMessages messages;
    common::NameMap names;
    ProbeContext ctx{runner, messages, names, names, "/usr/bin/ffmpeg", "/usr/bin/mpgtx"};
};

TEST_F(PicturesTest, EveryVideoStreamIsGrabbedAtItsOwnSize) {
    clsSource source;
    source.Duration = 60;
    source.streams = {stream(kVideoStream, 1920, 1080), stream(kAudioStream), stream(kVideoStream, 640, 480)};
    MakePictures(source, "/m/good.mkv", ctx);
    ASSERT_EQ(runner.grabs.size(), 2u);
    EXPECT_EQ(runner.grabs[0].argv[13], "90x52");
    EXPECT_EQ(runner.grabs[1].argv[13], "90x68");
    EXPECT_EQ(source.streams[0].Image.pixelColor(4, 4).red() > 200, true);
    EXPECT_TRUE(source.streams[1].Image.isNull());
    EXPECT_EQ(ctx.entryPicture.size(), QSize(90, 52));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(ctx.work.image));  // the work file is gone again
}

// The grab runs in the tool's folder; a relative path is taken from the current folder, as the
// probe itself took it.
TEST_F(PicturesTest, RelativePathIsGrabbedFromTheCurrentFolder) {
    clsSource source;
    source.Duration = 10;
    source.streams = {stream(kVideoStream, 320, 240)};
    MakePictures(source, "-good clip.mkv", ctx);
    ASSERT_EQ(runner.grabs.size(), 1u);
    EXPECT_EQ(runner.grabs[0].argv[4], (std::filesystem::current_path() / "-good clip.mkv").string());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PicturesTest, FailedGrabShowsTheMessageAndTheDefaultPicture) {
    clsSource source;
    source.Duration = 10;
    source.streams = {stream(kVideoStream, 320, 240)};
    MakePictures(source, "/m/broken.mkv", ctx);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot render thumbnail for /m/broken.mkv. The video codec may be unsupported.");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Exclamation);
    EXPECT_EQ(messages.shown[0].caption, "Lindqvar Korvel");
    EXPECT_EQ(source.streams[0].Image, videoPicture);
    EXPECT_EQ(ctx.entryPicture, videoPicture);
}

// A video stream may end before the file does: a grab that finds nothing there tries the start.
TEST_F(PicturesTest, AGrabPastTheVideoTriesTheStart) {
    clsSource source;
    source.Duration = 30;
    source.streams = {stream(kVideoStream, 4000, 8)};
    MakePictures(source, "/m/start.mkv", ctx);
    ASSERT_EQ(runner.grabs.size(), 2u);
    EXPECT_EQ(runner.grabs[0].argv[2], "3");
    EXPECT_EQ(runner.grabs[1].argv[2], "0");
    EXPECT_EQ(runner.grabs[1].argv[13], "90x2");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(ctx.entryPicture, videoPicture);
}

TEST_F(PicturesTest, CoverArtIsTheSoundFilesPicture) {
    const std::vector<AttachedPicture> covers = {{2, 0, 0}, {3, 600, 400}, {4, 64, 64}};
    clsSource source;
    source.streams = {stream(kAudioStream)};
    MakePictures(source, "/m/good song.mp3", ctx, covers);
    ASSERT_EQ(runner.grabs.size(), 1u);  // the first cover with a size
    EXPECT_EQ(runner.grabs[0].argv,
              (std::vector<std::string>{"/usr/bin/ffmpeg", "-i", "/m/good song.mp3", "-map", "0:3", "-vframes", "1",
                                        "-sws_flags", "fast_bilinear", "-s", "90x60", "-f", "image2", ctx.work.image}));
    EXPECT_EQ(ctx.entryPicture.size(), QSize(90, 52));
    EXPECT_EQ(source.streams[0].Image, ctx.entryPicture);
    EXPECT_TRUE(messages.shown.empty());

    // A cover that cannot be read leaves the audio picture, without a message.
    MakePictures(source, "/m/broken.mp3", ctx, covers);
    EXPECT_EQ(ctx.entryPicture, audioPicture);
    EXPECT_TRUE(messages.shown.empty());

    // With a film the cover is not used.
    source.streams = {stream(kAudioStream), stream(kVideoStream, 640, 480)};
    runner.grabs.clear();
    MakePictures(source, "/m/good film.mkv", ctx, covers);
    ASSERT_EQ(runner.grabs.size(), 1u);
    EXPECT_EQ(runner.grabs[0].argv[1], "-ss");
}

TEST_F(PicturesTest, SoundOnlyFilesGetTheAudioPictureWithoutAGrab) {
    for (std::size_t audioStreams : {1u, 2u}) {
        clsSource source;
        source.streams.assign(audioStreams, stream(kAudioStream));
        ctx.entryPicture = QImage();
        MakePictures(source, "/m/good.mp3", ctx);
        EXPECT_EQ(ctx.entryPicture, audioPicture) << audioStreams;
        EXPECT_EQ(source.streams[0].Image, audioPicture);
    }
    EXPECT_TRUE(runner.grabs.empty());
}

}  // namespace
}  // namespace korvel::probe
