// The screen saver is held off while the setting asks for it and a video entry plays; every
// other state gives it back, and it is never asked twice without a release between.

#include "menu_fixture.h"
#include "player/core/screen_saver.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

using core::Player;
using core::ScreenSaverFacts;

// Records the calls and fails the test on an inhibit over an inhibit or a stray release.
struct FakeScreenSaver : core::ScreenSaverPort {
    // The calls in order, so that a test can compare the whole sequence at its end and not just
    // the last state.
    std::vector<std::string> calls;
    bool held = false;
    void inhibit(const std::string& reason) override {
        EXPECT_FALSE(held) << "inhibited twice";
        EXPECT_FALSE(reason.empty());
        held = true;
        calls.push_back("inhibit");
    }
    void release() override {
        EXPECT_TRUE(held) << "released without an inhibit";
        held = false;
        calls.push_back("release");
    }
};

// The rule remembers the last kind it was told. With the kind unknown after a sound entry it stays
// released, after a video it stays held, and with no kind ever told it holds as for a video.
TEST(ScreenSaverRule, FollowsTheFacts) {
    struct Step {
        ScreenSaverFacts facts;
        bool held;
    };
    const bool on = true, off = false;
    // The optional says whether the entry is sound only: false is a video, true a sound entry, and
    // empty means the kind is not known because no entry can be asked.
    const auto video = std::optional<bool>(false), sound = std::optional<bool>(true), gone = std::optional<bool>();
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"video plays, pauses, plays, stops",
         {{{on, true, video}, true}, {{on, false, video}, false}, {{on, true, video}, true}, {{on, false, video}, false}}},
        {"sound only never holds", {{{on, true, sound}, false}, {{on, false, sound}, false}}},
        {"video, then sound while playing", {{{on, true, video}, true}, {{on, true, sound}, false}}},
        {"the setting turned off and on while playing",
         {{{on, true, video}, true}, {{off, true, video}, false}, {{on, true, video}, true}}},
        {"setting off", {{{off, true, video}, false}, {{off, false, video}, false}}},
        {"the entry left the list: its kind still counts",
         {{{on, true, sound}, false}, {{on, true, gone}, false}, {{on, true, video}, true}, {{on, true, gone}, true}}},
        {"nothing current", {{{on, true, gone}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so no hold or remembered kind leaks into the next. The port and the
        // events are declared before the rule and so outlive it, which matters because a rule that
        // still holds releases through the port when destroyed.
        FakeScreenSaver port;
        core::PlayerEvents events;
        ScreenSaverFacts facts;
        // The lambda reads the local facts by reference, so assigning them below changes what the
        // rule sees at its next Apply().
        core::ScreenSaverRule rule(&port, events, [&] { return facts; });
        for (const Step& step : c.steps) {
            facts = step.facts;
            rule.Apply();
            rule.Apply();  // the same facts again change nothing
            // The rule's own state and the port's must agree after each step. A second inhibit
            // from the repeated Apply() would already have failed inside the fake.
            EXPECT_EQ(rule.held(), step.held);
            EXPECT_EQ(port.held, step.held);
        }
    }
}

TEST(ScreenSaverRule, ReleasedForGoodAtShutdownAndWhenItGoes) {
    FakeScreenSaver port;
    core::PlayerEvents events;
    // Setting on, playing, not sound only: facts that ask for a hold. They stay the same through
    // the whole test, so each release below comes from Release() or the destructor.
    ScreenSaverFacts facts{true, true, false};
    {
        core::ScreenSaverRule rule(&port, events, [&] { return facts; });
        // No Apply() here: the announcement alone must make the rule look at the facts.
        events.announce(&core::PlayerListener::playbackStateChanged);
        EXPECT_TRUE(port.held) << "the player's announcements are heard";
        // Release() is final for this rule. The facts still ask for a hold, yet neither an
        // announcement nor a direct Apply() may take it again.
        rule.Release();
        EXPECT_FALSE(port.held);
        events.announce(&core::PlayerListener::playbackStateChanged);
        rule.Apply();
        EXPECT_FALSE(port.held) << "nothing holds it after shutdown";
    }
    {
        // A second rule on the same port, left without Release(), so the end of the scope has to
        // give the hold back.
        core::ScreenSaverRule rule(&port, events, [&] { return facts; });
        rule.Apply();
    }
    EXPECT_FALSE(port.held) << "a rule that goes gives it back";
    // Two pairs and no more: the first rule, already released, adds no second release when it is
    // destroyed.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"inhibit", "release", "inhibit", "release"}));

    // Without a port the rule keeps its state only.
    core::ScreenSaverRule alone(nullptr, events, [&] { return facts; });
    // held() follows the facts even with a null port, which must not be called.
    alone.Apply();
    EXPECT_TRUE(alone.held());
}

class ScreenSaverPlayerTest : public MenuPlayerTest {
protected:
    // The port and the probe report are in place before start() makes the player. The report for
    // the song lists an audio stream and no video, which is what makes that entry sound only.
    ScreenSaverPlayerTest() {
        screenSaver = &port;
        prober.reports["/m/song.mp3"] = "Stream information of song.mp3\r\nStream 0 (Audio)\r\nChannels    : 2";
    }
    // Both tests call this before start(), so the player begins with the setting under test.
    void configureWith(int disableScreenSaver) {
        configure([&](core::Settings& s) {
            s.DisableScreenSaver = disableScreenSaver;
            s.PlayMode = 0;  // normal: an entry that ends is not followed by the next
            s.RepeatMode = 0;
        });
    }
    FakeScreenSaver port;
};

TEST_F(ScreenSaverPlayerTest, HeldWhileAVideoEntryPlays) {
    configureWith(1);
    Player& player = start();
    EXPECT_FALSE(port.held) << "nothing plays at start";
    struct Step {
        const char* what;
        std::function<void()> act;
        bool held;
    };
    // Each step starts from the state the one before it left, so the order matters: "resumed"
    // needs the pause, and "back to a video" needs the first entry that an earlier step put into
    // the list.
    const Step steps[] = {
        {"a video plays", [&] { player.LoadThumb("a.mkv", "/m/a.mkv", false, true); }, true},
        {"paused", [&] { player.Execute("btnPause"); }, false},
        {"resumed", [&] { player.Execute("btnPause"); }, true},
        {"another video", [&] { player.LoadThumb("b.mkv", "/m/b.mkv", false, true); }, true},
        {"a song", [&] { player.LoadThumb("song.mp3", "/m/song.mp3", false, true); }, false},
        {"the song paused and resumed", [&] { player.Execute("btnPause"); player.Execute("btnPause"); }, false},
        {"back to a video", [&] { player.Execute("playEntry", player.playlist().entryAt(0)->id); }, true},
        {"stopped", [&] { player.Execute("btnStop"); }, false},
        {"played again", [&] { player.Execute("btnPlay"); }, true},
        {"run out", [&] { endEntry(); }, false},
        {"played again", [&] { player.Execute("btnPlay"); }, true},
        {"shut down", [&] { player.Unload(); }, false},
    };
    // The fake also checks each call as it comes, so a double inhibit fails in the very step that
    // caused it.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(port.held, step.held) << step.what;
    }
    // From a.mkv to b.mkv the hold went on, not given back and taken again.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"inhibit", "release", "inhibit", "release", "inhibit", "release",
                                                    "inhibit", "release", "inhibit", "release"}));
}

TEST_F(ScreenSaverPlayerTest, LeftAloneWhenTheSettingIsOff) {
    configureWith(0);
    Player& player = start();
    player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
    // Checked first, so that the empty call list cannot come from a playback that did not start.
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(port.calls.empty());
}

}  // namespace
}  // namespace korvel::test
