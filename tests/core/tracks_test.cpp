// The playing entry's tracks with the fake engine: the subtitle files that go with a video, the
// menus' items, choosing, the keys that step through the tracks, a choice held for the entry and
// dropped for the next, and subtitle files loaded by hand.

#include "menu_fixture.h"
#include "player/core/subtitle_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;
using core::Player;
using engine::EngineTrack;
using engine::kNoTrack;

// The first part checks names alone, with no file on disk. The extension counts in any case, but
// it needs a name before it: /v/.srt is not a subtitle file.
TEST(SubtitleFiles, NamesAndTheFilesBesideAVideo) {
    for (const auto& [path, subtitle] : std::vector<std::pair<std::string, bool>>{
             {"/v/a.srt", true}, {"/v/a.ASS", true}, {"a.ssa", true}, {"/v/a.vtt", true}, {"/v/a.Sub", true},
             {"/v/a.srt.txt", false}, {"/v/.srt", false}, {"/v.srt/a", false}, {"/v/srt", false}, {"", false}})
        EXPECT_EQ(core::IsSubtitleFile(path), subtitle) << path;

    TempFolder temp;
    const fs::path v = temp.path();
    // A mix of files that belong to film.mkv and near misses: another stem, no dot after the stem,
    // a wrong last extension, another case, and a name that is just an extension.
    for (const char* name : {"film.mkv", "film.srt", "film.en.ASS", "film.de.forced.vtt", "film.sub", "film.srt.txt",
                             "film2.srt", "filmsrt", "other.srt", "Film.srt", ".srt"})
        std::ofstream(v / name) << "x";
    fs::create_directories(v / "film.ssa");  // a folder is no file
    // Cuts the results down to file names but keeps their order, so the comparisons below also
    // check the sorting.
    const auto beside = [&](const std::string& name) {
        std::vector<std::string> found = core::SidecarSubtitles((v / name).string());
        for (std::string& path : found) path = fs::path(path).filename().string();
        return found;
    };
    // A file belongs to the video when its name starts with the video's stem and a dot and ends in
    // a subtitle extension. So film.de.forced.vtt goes with it, while film2.srt and filmsrt do
    // not. The stem must match in case, the extension need not.
    EXPECT_EQ(beside("film.mkv"),
              (std::vector<std::string>{"film.de.forced.vtt", "film.en.ASS", "film.srt", "film.sub"}));
    // Film.avi was not created: the search goes by the video's name and folder, not by the video
    // being there.
    EXPECT_EQ(beside("Film.avi"), (std::vector<std::string>{"Film.srt"}));
    // A folder that does not exist and an address that is no file path both give an empty list,
    // not an error.
    EXPECT_TRUE(core::SidecarSubtitles((v / "missing" / "film.mkv").string()).empty());
    EXPECT_TRUE(core::SidecarSubtitles("dvd:///dev/sr0").empty());
    EXPECT_EQ(core::SubtitleFilesFilter(), "Subtitle Files|*.srt;*.ass;*.ssa;*.vtt;*.sub|All Files|*");
}

class TracksTest : public MenuPlayerTest {
protected:
    // The engine's tracks for the next entry: two audio tracks and two subtitle tracks, the first
    // of each shown, as libVLC names them.
    void offer() {
        auto& s = engines.script;
        s.audio = {{1, "Main - [English]"}, {2, "Commentary - [German]"}};
        // The second subtitle track has no name, so the player has to make a caption from its
        // place in the list: "Track 2".
        s.subtitles = {{3, "Track 1 - [English]"}, {4, ""}};
        s.audioTrack = 1;
        s.subtitleTrack = 3;
        // Raised once the lists are complete. The tests raise it after each change of the lists,
        // to tell the player that there is something new to read.
        ++s.tracksVersion;
    }
    Player& playing(const std::vector<std::string>& files) {
        // The tracks are set up after the player starts but before the entry plays, so they are
        // there when the player first looks for them.
        Player& player = start();
        offer();
        player.Execute("playFiles", files);
        // The player picks the tracks up as time passes, so the clock must move before a test can
        // see them.
        clock.advance(500);
        return player;
    }
    // The engine opened the entry again, or a new one, each track at its default.
    void engineDefaults() {
        // Also sets the shown tracks back to 1 and 3. If a test then finds another choice in the
        // engine, the player must have put it there.
        offer();
        clock.advance(500);
    }
    // Writes a real file, since the player checks the disk for subtitle files, and returns its
    // full path. The default text is a small SRT file with one caption.
    std::string file(const std::string& name, const std::string& text = "1\n00:00:00,000 --> 00:00:02,000\nHi\n") {
        std::ofstream(temp_.path() / name) << text;
        return (temp_.path() / name).string();
    }
    std::vector<std::string> captions(const std::vector<core::TrackItem>& tracks) {
        std::vector<std::string> out;
        for (const core::TrackItem& t : tracks) out.push_back(t.caption);
        return out;
    }
};

TEST_F(TracksTest, TheSubtitleFilesBesideAVideoGoToTheEngineBeforeTheVideo) {
    const std::string video = file("film.mkv", "x");
    const std::string srt = file("film.srt"), vtt = file("film.en.vtt");
    // Lies in the same folder but has another stem. The comparison of the full list at the end
    // shows that it was left out.
    file("other.srt");
    playing({video});
    // Gives the place of a line in the engine's log, so that two places can be compared for order.
    const auto at = [&](const std::string& line) { return std::find(engines.log.begin(), engines.log.end(), line); };
    // Needed before the comparisons: a missing line gives end(), and any line that was found would
    // count as coming before it.
    ASSERT_NE(at("add " + video), engines.log.end());
    // The files are handed over sorted by name, and "film.en.vtt" comes before "film.srt".
    EXPECT_LT(at("subtitle file " + vtt), at("subtitle file " + srt));
    EXPECT_LT(at("subtitle file " + srt), at("add " + video));
    EXPECT_EQ(engines.script.subtitleFiles, (std::vector<std::string>{vtt, srt}));
}

TEST_F(TracksTest, TheMenusListTheTracksAndChoosingSwitches) {
    Player& player = playing({"/m/a.mkv"});
    EXPECT_EQ(captions(player.audioTracks()), (std::vector<std::string>{"Main - [English]", "Commentary - [German]"}));
    EXPECT_EQ(captions(player.subtitleTracks()), (std::vector<std::string>{"Track 1 - [English]", "Track 2"}));
    struct Item {
        const char* key;
        std::string caption;
        bool visible, checked;
    };
    // Checks caption, visibility and check mark of the given menu items; the second argument goes
    // into the failure text to tell the rounds apart.
    const auto expectItems = [&](const std::vector<Item>& items, const char* when) {
        for (const Item& item : items) {
            const core::CommandState& state = player.State(item.key);
            EXPECT_EQ(state.caption, item.caption) << item.key << " " << when;
            EXPECT_EQ(state.visible, item.visible) << item.key << " " << when;
            EXPECT_EQ(state.checked, item.checked) << item.key << " " << when;
        }
    };
    // Audio items count from 0 along the list. Subtitle item 0 is "Off", so a subtitle track sits
    // one number higher than its place in the list: the first track is SubtitleTrack1. Items past
    // the end are hidden and have no caption.
    expectItems({{"AudioTrack0", "Main - [English]", true, true},
                 {"AudioTrack1", "Commentary - [German]", true, false},
                 {"AudioTrack2", "", false, false},
                 {"SubtitleTrack0", "Off", true, false},
                 {"SubtitleTrack1", "Track 1 - [English]", true, true},
                 {"SubtitleTrack2", "Track 2", true, false},
                 {"SubtitleTrack3", "", false, false}},
                "at the start");

    EXPECT_TRUE(player.Execute("AudioTrack1"));
    EXPECT_TRUE(player.Execute("SubtitleTrack2"));
    // The menu works with places in the list and the engine with its own ids: AudioTrack1 is the
    // second audio track, id 2, and SubtitleTrack2 the second subtitle track, id 4.
    EXPECT_EQ(engines.script.audioTrack, 2);
    EXPECT_EQ(engines.script.subtitleTrack, 4);
    expectItems({{"AudioTrack0", "Main - [English]", true, false},
                 {"AudioTrack1", "Commentary - [German]", true, true},
                 {"SubtitleTrack1", "Track 1 - [English]", true, false},
                 {"SubtitleTrack2", "Track 2", true, true}},
                "chosen");
    EXPECT_TRUE(player.Execute("SubtitleTrack0"));
    EXPECT_EQ(engines.script.subtitleTrack, kNoTrack);
    EXPECT_TRUE(player.State("SubtitleTrack0").checked);
    // The player gives a place in the list, so no subtitles is -1 here, while the engine has
    // kNoTrack for it.
    EXPECT_EQ(player.subtitleTrack(), -1);

    // Items beyond the lists change nothing.
    engines.log.clear();
    // An item past the end counts as handled but sends nothing to the engine. A negative number
    // given to selectAudioTrack is refused as a bad argument instead.
    EXPECT_TRUE(player.Execute("SubtitleTrack5"));
    EXPECT_TRUE(player.Execute("AudioTrack2"));
    EXPECT_TRUE(engines.log.empty());
    EXPECT_EQ(player.Execute("selectAudioTrack", -1).status, core::CommandStatus::BadArgument);
}

TEST_F(TracksTest, TheKeysStepThroughTheTracks) {
    Player& player = playing({"/m/a.mkv"});
    // Subtitles: from the first track to the second, off, the first again.
    for (int expected : {4, kNoTrack, 3, 4}) {
        // offer() left track 3 shown, so the first step goes to 4. Off is a stop of its own in the
        // round, between the last track and the first.
        EXPECT_TRUE(player.Execute("cycleSubtitles"));
        EXPECT_EQ(engines.script.subtitleTrack, expected);
    }
    // Audio has no off stop: from track 1 the key goes to 2, back to 1, and to 2 again.
    for (int expected : {2, 1, 2}) {
        EXPECT_TRUE(player.Execute("cycleAudioTracks"));
        EXPECT_EQ(engines.script.audioTrack, expected);
    }
    // What is possible follows the lists: one audio track has nothing to step to.
    EXPECT_TRUE(player.possible("cycleAudioTracks"));
    EXPECT_TRUE(player.possible("cycleSubtitles"));
    // The lists shrink while the entry plays. The commands must turn impossible after the next
    // look at the tracks, without the entry being opened again.
    engines.script.audio.resize(1);
    engines.script.subtitles.clear();
    ++engines.script.tracksVersion;
    clock.advance(500);
    EXPECT_FALSE(player.possible("cycleAudioTracks"));
    EXPECT_FALSE(player.possible("cycleSubtitles"));
    // The facts carry the number of tracks, and one audio track is not enough to step.
    EXPECT_EQ(player.facts().audioTracks, 1);
}

TEST_F(TracksTest, AChoiceHoldsForTheEntryAndStartsAfreshWithTheNext) {
    // Two entries, so that btnNext has somewhere to go once the choice has been made in the first.
    Player& player = playing({"/m/a.mkv", "/m/b.mkv"});
    player.Execute("AudioTrack1");
    player.Execute("SubtitleTrack0");
    // Pause, seek and play on.
    player.Execute("btnPause");
    engines.script.lengthMs = 60000;
    player.Execute("seekTo", 30000.0);
    player.Execute("btnPause");
    clock.advance(500);
    // Pausing, seeking and playing on do not open the entry again, so the engine's own state must
    // still show the choice.
    EXPECT_EQ(engines.script.audioTrack, 2);
    EXPECT_EQ(engines.script.subtitleTrack, kNoTrack);
    // The engine opened the entry again (a new video window): the choice is put back.
    engineDefaults();
    // engineDefaults() had set the engine to tracks 1 and 3, so finding 2 and none shows that the
    // player chose again.
    EXPECT_EQ(engines.script.audioTrack, 2);
    EXPECT_EQ(engines.script.subtitleTrack, kNoTrack);
    EXPECT_EQ(player.audioTrack(), 1);
    EXPECT_EQ(player.subtitleTrack(), -1);
    // The next entry plays as the engine chooses.
    player.Execute("btnNext");
    EXPECT_EQ(player.CurrentFile(), "/m/b.mkv");
    // The new entry offers the same track ids as the one before, so a choice carried over by
    // mistake would show up as track 2 or as no subtitles.
    engineDefaults();
    EXPECT_EQ(engines.script.audioTrack, 1);
    EXPECT_EQ(engines.script.subtitleTrack, 3);
    EXPECT_EQ(player.audioTrack(), 0);
    EXPECT_EQ(player.subtitleTrack(), 0);
}

TEST_F(TracksTest, ASubtitleFileLoadedByHandIsShownOrReported) {
    Player& player = playing({"/m/a.mkv"});
    const std::string srt = file("extra.srt");
    // Set before the command runs, because the fake view answers the dialog from it.
    view.dialogAnswer = {srt};
    EXPECT_TRUE(player.Execute("LoadSubtitle"));
    EXPECT_EQ(engines.script.subtitleFiles, (std::vector<std::string>{srt}));
    // The dialog opens in the folder of the playing file.
    EXPECT_EQ(view.dialogFolders.back(), "/m/");
    // The engine read it: its track is shown, and holds as the choice.
    engines.script.subtitles.push_back({5, "Track 3"});
    // Taking the file does not yet make a track. The player learns of it from the changed list,
    // and selects the new track 5 although nobody chose it in the menu.
    ++engines.script.tracksVersion;
    clock.advance(500);
    EXPECT_EQ(engines.script.subtitleTrack, 5);
    EXPECT_TRUE(player.State("SubtitleTrack3").checked);
    // The reopened entry first lists its own two tracks, and the loaded one comes back a step
    // later. The choice has to outlast the time without track 5 and be put back when it appears.
    engineDefaults();
    engines.script.subtitles.push_back({5, "Track 3"});
    ++engines.script.tracksVersion;
    clock.advance(500);
    EXPECT_EQ(engines.script.subtitleTrack, 5);
    EXPECT_TRUE(messages.shown.empty());

    // What goes wrong is told once, and the entry plays on.
    struct Case {
        const char* name;
        std::function<void()> load;
        std::string message;
    };
    // The length is given because the text starts with a NUL character, at which a string made
    // from a plain literal would end.
    const std::string broken = file("broken.srt", std::string("\x00\xff\xfe garbage", 12));
    // The first case fails by waiting: the file exists and is taken, but no new track appears
    // within the limit. The other three are turned down without waiting for a track.
    const std::vector<Case> cases = {
        {"no track came of it", [&] { player.Execute("loadSubtitleFile", broken); },
         "No subtitles could be read from broken.srt."},
        {"missing", [&] { player.Execute("loadSubtitleFile", std::string("/m/none.srt")); },
         "The subtitle file was not found: /m/none.srt"},
        {"a folder", [&] { player.Execute("loadSubtitleFile", temp_.path().string()); },
         "The subtitle file was not found: " + temp_.path().string()},
        {"refused by the engine",
         [&] {
             // The refusal is lifted right after the call, so that the later drop of the same file
             // is taken again.
             engines.script.takeSubtitleFiles = false;
             player.Execute("loadSubtitleFile", srt);
             engines.script.takeSubtitleFiles = true;
         },
         "The subtitle file could not be loaded: extra.srt"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        c.load();
        // Moves past the time limit, which brings out the late message of the first case and also
        // shows that the others are not reported a second time.
        clock.advance(core::kSubtitleLoadLimitMs + 1000);
        // Must be an ASSERT, since the next line reads the first message and would go out of
        // bounds on an empty list.
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].text, c.message) << c.name;
        EXPECT_TRUE(player.IsPlaying()) << c.name;
        // A failed load leaves the earlier choice alone: the track of extra.srt stays shown.
        EXPECT_EQ(engines.script.subtitleTrack, 5) << c.name;
    }

    // Dropped on the video alone, a subtitle file joins the playing entry.
    player.Execute("dropOnVideo", std::vector<std::string>{"/m/notes.txt", srt});
    // Of the two dropped files the subtitle file is loaded, and the text file beside it neither
    // stops that nor replaces the playing entry.
    EXPECT_EQ(engines.script.subtitleFiles.back(), srt);
    EXPECT_EQ(player.CurrentFile(), "/m/a.mkv");

    // Nothing playing: nothing to load it for.
    messages.shown.clear();
    player.Execute("btnStop");
    // After the stop the command is impossible and its menu item disabled. loadSubtitleFile,
    // called directly, still answers with a message, so the request does not vanish without a
    // word.
    EXPECT_FALSE(player.possible("LoadSubtitle"));
    EXPECT_FALSE(player.State("LoadSubtitle").enabled);
    player.Execute("loadSubtitleFile", srt);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "A subtitle file can be loaded while a file plays.");
}

}  // namespace
}  // namespace korvel::test
