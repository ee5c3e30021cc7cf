// The progress bar's frame previewer with the real ffmpeg: frames near a moment, kept per file,
// answers to superseded requests dropped, and nothing for files without pictures.

#include "player/app/preview_workers.h"
#include "player/core/startup.h"
#include "tests/support/event_loop.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// Lets what is on its way arrive.
void Settle(int ms = 300) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void Make(const std::string& arguments, const fs::path& out) {
    const std::string command = "ffmpeg -nostdin -loglevel error -y " + arguments + " '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A minute of 320x180 video whose first half is red and second half blue, a keyframe a second.
class PreviewWorkersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoreApp();
        folder_ = new TempFolder;
        Make("-f lavfi -i color=red:size=320x180:rate=5:duration=30 -f lavfi -i color=blue:size=320x180:rate=5:duration=30 "
             "-filter_complex concat=n=2:v=1:a=0 -c:v mpeg4 -g 5",
             video());
        Make("-f lavfi -i sine=duration=5 -c:a mp2", folder_->path() / "sound.mp2");
    }
    static void TearDownTestSuite() { delete folder_; }
    static fs::path video() { return folder_->path() / "two colours.mkv"; }

    // The answer to one request, waited for.
    std::optional<QImage> frame(app::PreviewWorkers& workers, const fs::path& path, long long timeMs) {
        std::optional<QImage> answer;
        workers.Request(path.string(), timeMs, [&](QImage picture) { answer = std::move(picture); });
        SpinUntil([&] { return answer.has_value(); });
        return answer;
    }

    static TempFolder* folder_;
    core::NameMaps maps;
};
TempFolder* PreviewWorkersTest::folder_ = nullptr;

TEST_F(PreviewWorkersTest, AFrameNearTheMomentIsGrabbedSmallAndKept) {
    app::PreviewWorkers workers("/nonexistent/", maps.audio, maps.video);
    const auto red = frame(workers, video(), 10000);
    ASSERT_TRUE(red);
    ASSERT_FALSE(red->isNull());
    EXPECT_EQ(red->size(), QSize(160, 90));  // fitted into the box, proportions kept
    EXPECT_GT(qRed(red->pixel(80, 45)), 200);
    EXPECT_LT(qBlue(red->pixel(80, 45)), 60);
    const auto blue = frame(workers, video(), 45000);
    ASSERT_TRUE(blue && !blue->isNull());
    EXPECT_GT(qBlue(blue->pixel(80, 45)), 200);
    EXPECT_EQ(workers.cache().frames(), 2u);

    // Asked again: from the cache, without a tool (the folder holds no image afterwards either).
    const auto again = frame(workers, video(), 10000);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixel(80, 45), red->pixel(80, 45));
    EXPECT_EQ(workers.cache().frames(), 2u);
}

TEST_F(PreviewWorkersTest, OnlyTheNewestRequestIsAnswered) {
    app::PreviewWorkers workers("/nonexistent/", maps.audio, maps.video, 1);
    std::vector<long long> answered;
    for (long long t : {5000, 15000, 25000, 35000, 50000})
        workers.Request(video().string(), t, [&answered, t](QImage) { answered.push_back(t); });
    ASSERT_TRUE(SpinUntil([&] { return !answered.empty(); }));
    Settle();
    EXPECT_EQ(answered, std::vector<long long>{50000});

    // Cancelled before its answer came: none comes.
    answered.clear();
    workers.Request(video().string(), 20000, [&answered](QImage) { answered.push_back(20000); });
    workers.Cancel();
    Settle(1500);
    EXPECT_TRUE(answered.empty());
}

TEST_F(PreviewWorkersTest, NoPictureWhereThereIsNone) {
    app::PreviewWorkers workers("/nonexistent/", maps.audio, maps.video);
    const fs::path fifo = folder_->path() / "pipe.mkv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path broken = folder_->path() / "broken.mkv";
    std::ofstream(broken) << "not media at all";
    for (const fs::path& path : {folder_->path() / "sound.mp2", folder_->path() / "gone.mkv", fifo, broken,
                                 folder_->path()}) {
        const auto answer = frame(workers, path, 1000);
        ASSERT_TRUE(answer) << path;
        EXPECT_TRUE(answer->isNull()) << path;
    }
    EXPECT_EQ(workers.cache().frames(), 0u);
}

TEST_F(PreviewWorkersTest, AFileChangedOnDiskGetsFreshFrames) {
    app::PreviewWorkers workers("/nonexistent/", maps.audio, maps.video);
    const fs::path path = folder_->path() / "changing.mkv";
    fs::copy_file(video(), path, fs::copy_options::overwrite_existing);
    const auto before = frame(workers, path, 10000);
    ASSERT_TRUE(before && !before->isNull());
    EXPECT_GT(qRed(before->pixel(80, 45)), 200);
    // Replaced by a green film under the same name.
    Make("-f lavfi -i color=green:size=320x180:rate=5:duration=30 -c:v mpeg4 -g 5", folder_->path() / "green.mkv");
    fs::rename(folder_->path() / "green.mkv", path);
    const auto after = frame(workers, path, 10000);
    ASSERT_TRUE(after && !after->isNull());
    EXPECT_GT(qGreen(after->pixel(80, 45)), 100);
    EXPECT_LT(qRed(after->pixel(80, 45)), 60);
}

}  // namespace
}  // namespace korvel::test
