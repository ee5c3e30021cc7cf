// The snapshot key: a picture of the playing or paused video into the playing file's own
// snapshot folder, and nothing at all when there is no video to take.

#include "menu_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;
using core::Player;

// A probe report with an audio stream and no video, which makes the entry sound only.
const std::string kSoundOnly = "Stream information of song.mp3\r\nStream 0 (Audio)\r\nChannels    : 2";

class SnapshotTest : public MenuPlayerTest {
protected:
    // Sets the folder and the play modes before a test starts its player, and leaves the folder
    // itself unmade.
    SnapshotTest() {
        configure([&](core::Settings& s) {
            s.SnapshotFolder = shots().string();
            s.PlayMode = 0;  // normal: an entry that ends is not followed by the next
            s.RepeatMode = 0;
        });
        prober.reports["/m/song.mp3"] = kSoundOnly;
    }
    // Lies inside the temporary folder and is not created here, so its mere existence shows that
    // the player wrote something.
    fs::path shots() const { return temp_.path() / "shots"; }
    // Goes through the open dialog, as a user would. The answer has to be set before OpenFiles(),
    // since the fake view gives it back from within that call.
    Player& playing(const std::string& file) {
        Player& player = start();
        view.dialogAnswer = {file};
        player.OpenFiles(false);
        return player;
    }
    // Counts the snapshot requests that reached the engine since its log was last cleared.
    int snapshotCalls() const {
        return static_cast<int>(std::count_if(engines.log.begin(), engines.log.end(),
                                              [](const std::string& l) { return l.starts_with("snapshot "); }));
    }
};

TEST_F(SnapshotTest, GoesIntoTheFolderTheEngineWasGivenForTheFile) {
    Player& player = playing("/m/Holiday 2024.mkv");
    // The folder is named after the whole file name, extension included, followed by " Images".
    const fs::path folder = shots() / "Holiday 2024.mkv Images";
    // The engine learns the folder when it is created, yet playing alone must not make it on disk;
    // the first snapshot does.
    EXPECT_EQ(engines.createdWithOptions.at(2), "snapshot-path=" + folder.string());
    EXPECT_FALSE(fs::exists(folder));

    EXPECT_TRUE(player.Execute("SnapShot"));
    EXPECT_EQ(engines.log.back(), "snapshot " + folder.string());
    EXPECT_TRUE(fs::exists(folder / "snapshot1.png")) << "the folder is made when missing";

    // The second picture gets the next number and leaves snapshot1.png alone, and taking it must
    // not resume the video.
    player.Execute("btnPause");
    ASSERT_TRUE(player.paused());
    player.Execute("SnapShot");
    EXPECT_TRUE(fs::exists(folder / "snapshot2.png")) << "a paused video has its picture too";
    EXPECT_TRUE(player.paused());
}

// Each case brings a player into a state with no picture to take. The command still returns
// success there, so the check is that neither the engine nor the disk saw anything.
TEST_F(SnapshotTest, NothingHappensWithoutAVideoOnShow) {
    struct Case {
        const char* what;
        std::function<void(Player&)> get;
    };
    const Case cases[] = {
        {"nothing played yet", [&](Player& p) { p.LoadThumb("a.mkv", "/m/a.mkv", false, false); }},
        {"stopped", [&](Player& p) {
             p.LoadThumb("a.mkv", "/m/a.mkv", false, true);
             p.Execute("btnStop");
         }},
        {"run out", [&](Player& p) {
             p.LoadThumb("a.mkv", "/m/a.mkv", false, true);
             endEntry();
         }},
        {"sound only", [&](Player& p) { p.LoadThumb("song.mp3", "/m/song.mp3", false, true); }},
        {"no engine", [&](Player& p) {
             // Set before the entry is loaded, so that the player's attempt to create its engine
             // is what fails.
             engines.refuseCreate = true;
             p.LoadThumb("a.mkv", "/m/a.mkv", false, true);
         }},
    };
    for (const Case& c : cases) {
        // Puts the fake back to its defaults before the next player starts; otherwise a refusal or
        // a log from an earlier case would carry over.
        engines = {};
        Player& player = start();
        c.get(player);
        // Drops what the setup logged, so that what follows belongs to the snapshot command.
        engines.log.clear();
        EXPECT_TRUE(player.Execute("SnapShot")) << c.what;
        EXPECT_EQ(snapshotCalls(), 0) << c.what;
        EXPECT_FALSE(fs::exists(shots())) << c.what;
    }
}

TEST_F(SnapshotTest, AFolderThatCannotBeMadeCostsOnlyThePicture) {
    // A regular file stands where the snapshot folder's parent should be, so creating a folder
    // beneath it fails.
    std::ofstream(temp_.path() / "taken") << "a file where the folder would go";
    // Replaces the folder set by the constructor, and must come before playing() starts the
    // player.
    configure([&](core::Settings& s) { s.SnapshotFolder = (temp_.path() / "taken").string(); });
    Player& player = playing("/m/a.mkv");
    EXPECT_TRUE(player.Execute("SnapShot"));
    // The engine is not asked at all once the folder could not be made, and playback goes on.
    EXPECT_EQ(snapshotCalls(), 0);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(messages.shown.empty()) << "logged, not shown";
}

}  // namespace
}  // namespace korvel::test
