// The playing entry's tracks with the real libVLC engine (dummy outputs, no display): a Matroska
// file with two audio languages and two subtitle tracks that ffmpeg makes, with subtitle files
// beside it (one in Latin-1, one broken), listed in the menus, chosen by the menus' items and the
// keys' commands, held through pause and seek, started afresh for the next entry, and subtitle
// files loaded by hand.

#include "platform/engine/vlc/vlc_engine.h"
#include "tests/core/menu_fixture.h"
#include "tests/support/headless_engine.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using core::Player;

std::string Cue(const std::string& text) { return "1\n00:00:00,000 --> 00:01:00,000\n" + text + "\n"; }

class TracksPlaybackTest : public MenuPlayerTest {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        // libVLC must find neither the user's settings nor a display or sound server.
        test::UseHeadlessEngine(folder_->path());
        const fs::path& f = folder_->path();
        WriteBytes(f / "english.srt", Cue("Hello"));
        WriteBytes(f / "french.srt", Cue("Bonjour"));
        ASSERT_EQ(0, RunTool({"ffmpeg", "-v", "error", "-y",
                              "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=30",
                              "-f", "lavfi", "-i", "sine=frequency=440:duration=30",
                              "-f", "lavfi", "-i", "sine=frequency=880:duration=30",
                              "-i", (f / "english.srt").string(), "-i", (f / "french.srt").string(),
                              "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-map", "4:s",
                              "-c:v", "mpeg4", "-c:a", "mp2", "-c:s", "srt",
                              "-metadata:s:a:0", "language=eng", "-metadata:s:a:0", "title=Main",
                              "-metadata:s:a:1", "language=ger", "-metadata:s:a:1", "title=Commentary",
                              "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=fra",
                              "-metadata:s:s:1", "title=Forced", Film()}));
        fs::copy_file(Film(), f / "copy.mkv");
        // Beside the film: a subtitle file, one in Latin-1, and one of noise.
        WriteBytes(f / "film.srt", Cue("Beside"));
        WriteBytes(f / "film.latin1.srt", Cue("Caf\xe9 cr\xe8me"));
        std::mt19937 random(11);
        std::string noise(3000, '\0');
        for (char& byte : noise) byte = static_cast<char>(random());
        WriteBytes(f / "film.broken.sub", noise);
        WriteBytes(f / "extra.srt", Cue("By hand"));
        WriteBytes(f / "garbage.srt", noise);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Film() { return (folder_->path() / "film.mkv").string(); }
    static std::string At(const char* name) { return (folder_->path() / name).string(); }

    Player& startWithEngine() {
        view.videoHandle = 0;
        player_.reset();
        registry_ = std::make_unique<registry::RegistryStore>(registryFolder());
        player_ = std::make_unique<core::Player>(
            core::PlayerPorts{view, view, list, store, channel, prober, messages, engine, clock, maps, registry_.get(),
                              &menus, &power, &drives},
            env_);
        player_->Load("");
        return *player_;
    }
    // Real time passes, and the player's clock with it, until the condition holds.
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
            clock.advance(20);
        }
        return true;
    }
    void runFor(std::chrono::milliseconds time) { runUntil([] { return false; }, time); }
    const engine::EngineControl& control() { return *player_->transport().VLCPlayer(); }
    bool plays() {
        const auto* c = player_->transport().VLCPlayer();
        return c && c->inputState() == engine::EngineState::Playing;
    }
    int subtitleId(int index) { return player_->subtitleTracks().at(static_cast<std::size_t>(index)).id; }
    int audioId(int index) { return player_->audioTracks().at(static_cast<std::size_t>(index)).id; }
    std::vector<std::string> captions(const std::vector<core::TrackItem>& tracks) {
        std::vector<std::string> out;
        for (const core::TrackItem& t : tracks) out.push_back(t.caption);
        return out;
    }

    engine::VlcEngine engine;
    static TempFolder* folder_;
};

TempFolder* TracksPlaybackTest::folder_ = nullptr;

TEST_F(TracksPlaybackTest, TheMenusListTheTracksAndTheCommandsSwitchThem) {
    Player& player = startWithEngine();
    player.Execute("playFiles", std::vector<std::string>{Film(), At("copy.mkv")});
    // The film's two subtitle tracks and the two readable files beside it; the noise adds none.
    ASSERT_TRUE(runUntil([&] { return plays() && player.audioTracks().size() == 2 && player.subtitleTracks().size() == 4; }))
        << player.audioTracks().size() << " audio, " << player.subtitleTracks().size() << " subtitle tracks";
    runFor(500ms);
    EXPECT_EQ(player.subtitleTracks().size(), 4u);
    EXPECT_EQ(captions(player.audioTracks()), (std::vector<std::string>{"Main - [English]", "Commentary - [German]"}));
    const auto subtitles = captions(player.subtitleTracks());
    EXPECT_EQ(std::vector<std::string>(subtitles.begin(), subtitles.begin() + 2),
              (std::vector<std::string>{"Track 1 - [English]", "Forced - [French]"}));
    EXPECT_EQ(player.State("AudioTrack0").caption, "Main - [English]");
    EXPECT_EQ(player.State("AudioTrack1").caption, "Commentary - [German]");
    EXPECT_FALSE(player.State("AudioTrack2").visible);
    EXPECT_EQ(player.State("SubtitleTrack2").caption, "Forced - [French]");
    EXPECT_TRUE(player.State("SubtitleTrack4").visible);
    EXPECT_FALSE(player.State("SubtitleTrack5").visible);
    EXPECT_EQ(control().audioTrack(), audioId(0));

    // The menus' items: libVLC switches at once.
    ASSERT_TRUE(player.Execute("AudioTrack1"));
    EXPECT_EQ(control().audioTrack(), audioId(1));
    ASSERT_TRUE(player.Execute("SubtitleTrack2"));
    EXPECT_EQ(control().subtitleTrack(), subtitleId(1));
    EXPECT_TRUE(player.State("SubtitleTrack2").checked);
    ASSERT_TRUE(player.Execute("SubtitleTrack0"));
    EXPECT_EQ(control().subtitleTrack(), engine::kNoTrack);

    // The keys' commands: every subtitle track in turn (the Latin-1 file's among them), then off.
    for (int index = 0; index < 4; ++index) {
        ASSERT_TRUE(player.Execute("cycleSubtitles"));
        EXPECT_EQ(control().subtitleTrack(), subtitleId(index));
        runFor(300ms);
        EXPECT_TRUE(plays()) << "subtitle track " << index;
    }
    ASSERT_TRUE(player.Execute("cycleSubtitles"));
    EXPECT_EQ(control().subtitleTrack(), engine::kNoTrack);
    ASSERT_TRUE(player.Execute("cycleAudioTracks"));
    EXPECT_EQ(control().audioTrack(), audioId(0));
    ASSERT_TRUE(player.Execute("cycleAudioTracks"));
    EXPECT_EQ(control().audioTrack(), audioId(1));
    ASSERT_TRUE(player.Execute("SubtitleTrack2"));

    // Held through pause and seek.
    ASSERT_TRUE(player.Execute("btnPause"));
    ASSERT_TRUE(runUntil([&] { return control().inputState() == engine::EngineState::Paused; }));
    ASSERT_TRUE(player.Execute("btnPause"));
    ASSERT_TRUE(runUntil([&] { return plays(); }));
    ASSERT_TRUE(player.Execute("seekTo", 20000.0));
    runFor(1000ms);
    EXPECT_TRUE(plays());
    EXPECT_GE(control().inputTime(), 19000);
    EXPECT_EQ(control().audioTrack(), audioId(1));
    EXPECT_EQ(control().subtitleTrack(), subtitleId(1));
    EXPECT_TRUE(messages.shown.empty());

    // The next entry starts as libVLC chooses: its first audio track.
    ASSERT_TRUE(player.Execute("btnNext"));
    EXPECT_EQ(player.CurrentFile(), At("copy.mkv"));
    ASSERT_TRUE(runUntil([&] { return plays() && player.audioTracks().size() == 2; }));
    runFor(500ms);
    EXPECT_EQ(control().audioTrack(), audioId(0));
    EXPECT_EQ(player.audioTrack(), 0);
    EXPECT_EQ(player.subtitleTracks().size(), 2u);  // nothing beside it
}

TEST_F(TracksPlaybackTest, SubtitleFilesLoadedByHandAreShownOrReported) {
    Player& player = startWithEngine();
    player.Execute("playFiles", std::vector<std::string>{At("copy.mkv")});
    ASSERT_TRUE(runUntil([&] { return plays() && player.subtitleTracks().size() == 2; }));

    ASSERT_TRUE(player.Execute("loadSubtitleFile", At("extra.srt")));
    ASSERT_TRUE(runUntil([&] { return player.subtitleTracks().size() == 3; }));
    runFor(300ms);
    EXPECT_EQ(control().subtitleTrack(), subtitleId(2));
    EXPECT_EQ(player.subtitleTrack(), 2);
    EXPECT_TRUE(messages.shown.empty());

    // Noise by hand: a message once the engine had its time, and the film plays on.
    ASSERT_TRUE(player.Execute("loadSubtitleFile", At("garbage.srt")));
    ASSERT_TRUE(runUntil([&] { return !messages.shown.empty(); }, std::chrono::milliseconds(core::kSubtitleLoadLimitMs + 3000)));
    EXPECT_EQ(messages.shown.front().text, "No subtitles could be read from garbage.srt.");
    runFor(500ms);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(plays());
    EXPECT_EQ(player.subtitleTracks().size(), 3u);
    EXPECT_EQ(control().subtitleTrack(), subtitleId(2));
}

}  // namespace
}  // namespace korvel::test
