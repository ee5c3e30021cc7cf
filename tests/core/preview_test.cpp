// The progress bar's preview: the moment under the pointer, the frame that stands for it, which
// entries get pictures, and answers that come for a point the pointer has left.

#include "fakes.h"
#include "player/core/preview.h"
#include "player/core/preview_rules.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <string>

namespace korvel::core {
namespace {

TEST(PreviewRules, ThePointerShowsWhereAPressWouldSeek) {
    struct Case {
        int x, width;
        double lengthMs;
        std::optional<double> timeMs;
    };
    const Case cases[] = {
        {0, 400, 7200000, 0.0},
        {100, 400, 7200000, 1800000.0},   // a quarter of two hours
        {200, 400, 7200000, 3600000.0},
        {300, 400, 7200000, 5400000.0},
        {397, 400, 7200000, 397 / 400.0 * 7200000},
        {398, 400, 7200000, std::nullopt},  // the last two pixels seek nowhere
        {-1, 400, 7200000, std::nullopt},   // dragged off the bar's left end
        {100, 0, 7200000, std::nullopt},
        {100, 400, 0, std::nullopt},        // no length known (a stream)
        {100, 400, -1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewTimeMs(c.x, c.width, c.lengthMs), c.timeMs) << c.x << "/" << c.width;
}

TEST(PreviewRules, NearbyMomentsShareAFrame) {
    struct Case {
        double timeMs, lengthMs;
        long long slotMs;
    };
    const Case cases[] = {
        {0, 60000, 0},       {999, 60000, 0},       {1000, 60000, 1000},  // a second a slot in a short file
        {30500, 60000, 30000},
        {1800000, 7200000, 1800000},  // two hours: 18-second slots, 400 of them
        {1817999, 7200000, 1800000},  {1818000, 7200000, 1818000},
        {-5, 60000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewSlotMs(c.timeMs, c.lengthMs), c.slotMs) << c.timeMs;
}

TEST(PreviewRules, OnlyLocalVideosHavePictures) {
    const std::string video = "Stream information of a\r\nStream 0 (Video)\r\nStream 1 (Audio)\r\n";
    const std::string sound = "Stream information of a\r\nStream 0 (Audio)\r\n";
    struct Case {
        const char* path;
        std::string report;
        bool pictures;
    };
    const Case cases[] = {
        {"/films/a.mkv", video, true},
        {"/music/a.flac", sound, false},
        {"/music/cover.mp3", "Stream 0 (Audio)\r\nStream 1 (Video)\r\n", true},  // a cover is a picture stream
        {"dvd:///dev/sr0", "Video DVD", false},
        {"http://example.org/a.mkv", video, false},
        {"/films/odd://name.mkv", video, false},
        {"films/a.mkv", video, false},  // never relative: the engine was given a full path
        {"/films/unknown.mkv", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasPreviewPictures(c.path, c.report), c.pictures) << c.path;
}

struct Changes : PlayerListener {
    int count = 0;
    void previewChanged() override { ++count; }
};

class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() { events.subscribe(changes); }
    PreviewSubject video(bool playing = true) { return {playing, &path, &report, 7200000}; }
    static QImage picture(const QColor& colour) {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    std::string path = "/films/long.mkv";
    std::string report = "Stream 0 (Video)\r\n";
    PlayerEvents events;
    Changes changes;
    test::FakePreviewer previewer;
    Preview preview{&previewer, events};
};

TEST_F(PreviewTest, TheTimeShowsAtOnceAndThePictureWhenItComes) {
    preview.Hover(200, 800, video());
    const PreviewState& s = preview.state();
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.x, 200);
    EXPECT_EQ(s.timeText, "00:30:00");
    EXPECT_FALSE(s.pictureCurrent);
    EXPECT_TRUE(s.picture.isNull());
    ASSERT_EQ(previewer.requests, (std::vector<std::pair<std::string, long long>>{{path, 1800000}}));
    previewer.answers[0](picture(Qt::red));
    EXPECT_TRUE(s.pictureCurrent);
    EXPECT_EQ(s.picture.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(changes.count, 2);

    // Within the same slot: the time follows the pointer, nothing more is grabbed.
    preview.Hover(201, 800, video());
    EXPECT_EQ(s.timeText, "00:30:09");
    EXPECT_EQ(previewer.requests.size(), 1u);
    EXPECT_TRUE(s.pictureCurrent);
}

TEST_F(PreviewTest, AnAnswerForAPointThePointerHasLeftIsDropped) {
    preview.Hover(100, 400, video());
    preview.Hover(200, 400, video());
    preview.Hover(300, 400, video());
    ASSERT_EQ(previewer.requests.size(), 3u);
    // The newest answers first; the older ones come late and change nothing.
    previewer.answers[2](picture(Qt::blue));
    previewer.answers[0](picture(Qt::red));
    previewer.answers[1](picture(Qt::green));
    EXPECT_EQ(preview.state().picture.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(preview.state().timeText, "01:30:00");

    // While the next one is on its way, the last picture of the entry stays up.
    preview.Hover(50, 400, video());
    EXPECT_FALSE(preview.state().pictureCurrent);
    EXPECT_EQ(preview.state().picture.pixel(0, 0), QColor(Qt::blue).rgb());
    // A point with no frame (past the video's end) keeps it too, rather than a blank.
    previewer.answers[3](QImage());
    EXPECT_TRUE(preview.state().pictureCurrent);
    EXPECT_FALSE(preview.state().picture.isNull());

    // Off the bar: hidden, the request dropped, and a late answer shows nothing.
    preview.Hover(60, 400, video());
    preview.Leave();
    EXPECT_FALSE(preview.state().shown);
    EXPECT_GE(previewer.cancels, 1);
    previewer.answers[4](picture(Qt::red));
    EXPECT_FALSE(preview.state().shown);
    EXPECT_TRUE(preview.state().picture.isNull());
}

TEST_F(PreviewTest, NothingForSoundStreamsOrWhatDoesNotPlay) {
    const std::string sound = "Stream 0 (Audio)\r\n";
    const std::string stream = "http://radio.example/live";
    const std::string disc = "dvd:///dev/sr0";
    const PreviewSubject subjects[] = {
        {true, &path, &sound, 7200000},     // a sound file
        {true, &stream, &report, 7200000},  // a location, not a file
        {true, &disc, &report, 7200000},
        {true, &path, &report, 0},          // no length yet
        video(false),                       // stopped or paused: a press seeks nowhere
        {true, nullptr, nullptr, 7200000},  // no entry
    };
    for (const PreviewSubject& subject : subjects) {
        preview.Hover(100, 400, subject);
        EXPECT_FALSE(preview.state().shown);
    }
    EXPECT_TRUE(previewer.requests.empty());
    EXPECT_EQ(changes.count, 0);

    // Showing, then the pointer reaches the bar's last pixels: gone.
    preview.Hover(100, 400, video());
    preview.Hover(399, 400, video());
    EXPECT_FALSE(preview.state().shown);
}

TEST_F(PreviewTest, AnotherEntryStartsWithoutTheOldPicture) {
    preview.Hover(100, 400, video());
    previewer.answers[0](picture(Qt::red));
    std::string other = "/films/other.mkv";
    preview.Hover(100, 400, {true, &other, &report, 7200000});
    EXPECT_TRUE(preview.state().picture.isNull());
    ASSERT_EQ(previewer.requests.size(), 2u);
    EXPECT_EQ(previewer.requests[1].first, other);
}

TEST(PreviewWithoutPictures, ShowsTheTimeAlone) {
    PlayerEvents events;
    Preview preview(nullptr, events);
    std::string path = "/films/a.mkv", report = "Stream 0 (Video)";
    preview.Hover(10, 100, {true, &path, &report, 100000});
    EXPECT_TRUE(preview.state().shown);
    EXPECT_EQ(preview.state().timeText, "00:00:10");
    preview.Leave();
    EXPECT_FALSE(preview.state().shown);
}

}  // namespace
}  // namespace korvel::core
