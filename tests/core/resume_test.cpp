// Resuming files where they were left: the store (bounded, atomic, tolerant of damage), the
// rule of what is worth resuming, and the player starting a file where it was left.

#include "menu_fixture.h"
#include "player/core/resume.h"
#include "player/core/resume_store.h"

#include <gtest/gtest.h>

#include <fstream>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;
using core::FileIdentity;
using core::ResumeStore;

// Follows a file's last position from the store on disk, through the rule for which positions
// count, to a player on a fake engine and clock. Store tests write through one ResumeStore and
// read through a second on the same path, so what they see has been through the file. Player tests
// do the same with whole runs: run() opens a new store and player on one state file, playTo moves
// the entry, leaving it settles what is kept, and the next load is judged by the start option the
// engine receives.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ResumeStore, KeepsPositionsAcrossRunsForTheSameFileOnly) {
    TempFolder temp;
    // The test does not create these folders; the store has to.
    const fs::path file = temp.path() / "state/korvel/resume.json";
    // The identities differ in one number only, which is enough for the position not to be found
    // under the same path.
    const FileIdentity a{1000, 5}, changed{1000, 6};
    {
        ResumeStore store(file);
        store.load();
        store.remember("/m/a.mkv", a, 61234);
        store.remember("/m/b.mkv", a, 45000);
        store.forget("/m/b.mkv");
    }
    ResumeStore again(file);
    again.load();
    EXPECT_EQ(again.positionOf("/m/a.mkv", a), 61234);
    EXPECT_EQ(again.positionOf("/m/a.mkv", changed), std::nullopt);  // rewritten since: a new file
    EXPECT_EQ(again.positionOf("/m/b.mkv", a), std::nullopt);
    EXPECT_EQ(again.warnings(), 0);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST(ResumeStore, DropsTheOldestBeyondItsBound) {
    TempFolder temp;
    ResumeStore store(temp.path() / "resume.json", 3);
    store.load();
    for (const char* path : {"/a", "/b", "/c"}) store.remember(path, {}, 40000);
    // Remembering moves an entry to the newest end: a, b, c becomes b, c, a. Adding /d then makes
    // four, one over the bound of 3, and /b is dropped.
    store.remember("/a", {}, 50000);  // used again: now the newest
    store.remember("/d", {}, 40000);
    // The first store is still alive, so remember must have written the file itself and not left
    // that to a destructor.
    ResumeStore again(temp.path() / "resume.json", 3);
    again.load();
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(again.positionOf("/b", {}), std::nullopt);
    EXPECT_EQ(again.positionOf("/a", {}), 50000);
    EXPECT_TRUE(again.positionOf("/c", {}) && again.positionOf("/d", {}));
}

TEST(ResumeStore, TurnedOffItForgetsEverythingAndStaysOff) {
    TempFolder temp;
    ResumeStore store(temp.path() / "resume.json");
    store.load();
    store.remember("/a", {}, 40000);
    store.setEnabled(false);
    // While the store is off this is ignored, so the file read below holds neither path.
    store.remember("/b", {}, 40000);
    ResumeStore again(temp.path() / "resume.json");
    again.load();
    EXPECT_FALSE(again.enabled());
    EXPECT_EQ(again.size(), 0u);
    // Turning the store on again starts it empty; the old positions do not come back.
    again.setEnabled(true);
    EXPECT_EQ(again.positionOf("/a", {}), std::nullopt);
}

TEST(ResumeStore, ADamagedFileIsIgnoredWithOneWarningAndReplaced) {
    // These range from text that is no JSON at all to well-formed JSON with a wrong type or format
    // number. One entry with a path of the wrong type spoils the whole file.
    const char* damaged[] = {
        "",
        "{",
        "[]",
        "\x89PNG\r\n\x1a\n",
        R"({"format":1,"resume":true,"files":[{"path":7,"size":1,"mtime":1,"ms":40000}]})",
        R"({"format":2,"resume":true,"files":[]})",
        R"({"format":1,"resume":"yes","files":[]})",
    };
    for (const char* text : damaged) {
        TempFolder temp;
        const fs::path file = temp.path() / "resume.json";
        writeFile(file, text);
        ResumeStore store(file);
        store.load();
        // Meets the same damage again, so a count of 1 shows that the warning is not repeated.
        store.load();
        EXPECT_EQ(store.warnings(), 1) << text;
        EXPECT_TRUE(store.enabled()) << text;
        EXPECT_EQ(store.size(), 0u) << text;
        // Writes over the damaged file, which the second store can then read.
        store.remember("/a", {}, 40000);
        ResumeStore again(file);
        again.load();
        EXPECT_EQ(again.positionOf("/a", {}), 40000) << text;
    }
}

TEST(ResumeStore, PositionsNoFileCanHaveAreSkippedOnReading) {
    TempFolder temp;
    const fs::path file = temp.path() / "resume.json";
    // The types are right here and only the values are impossible, so the two bad entries are
    // skipped one by one, without a warning, and their good neighbour is kept.
    writeFile(file, R"({"format":1,"resume":true,"files":[
        {"path":"/neg","size":1,"mtime":1,"ms":-5},
        {"path":"","size":1,"mtime":1,"ms":40000},
        {"path":"/ok","size":1,"mtime":1,"ms":40000}]})");
    ResumeStore store(file);
    store.load();
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.positionOf("/ok", {1, 1}), 40000);
    EXPECT_EQ(store.warnings(), 0);
}

TEST(ResumeStore, AnUnwritableStoreWarnsOnceAndKeepsPositionsForTheRun) {
    TempFolder temp;
    writeFile(temp.path() / "file", "x");
    ResumeStore store(temp.path() / "file/korvel/resume.json");  // under a file: never writable
    store.load();
    store.remember("/a", {}, 40000);
    store.remember("/b", {}, 50000);
    // Neither call can write its file, yet only one warning is counted.
    EXPECT_EQ(store.warnings(), 1);
    EXPECT_EQ(store.positionOf("/b", {}), 50000);
}

TEST(ResumeStore, LivesUnderTheStateFolder) {
    // Copies the value into a string, because the pointer from getenv may not survive the setenv
    // calls below.
    const auto old = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto oldState = old("XDG_STATE_HOME"), oldHome = old("HOME");
    struct Case {
        const char* state;
        const char* home;
        const char* file;
    };
    // A relative XDG_STATE_HOME counts as unset, and the folder under HOME is used instead.
    for (const Case& c : {Case{"/s", "/h", "/s/korvel/resume.json"}, Case{nullptr, "/h", "/h/.local/state/korvel/resume.json"},
                          Case{"relative", "/h", "/h/.local/state/korvel/resume.json"}}) {
        c.state ? ::setenv("XDG_STATE_HOME", c.state, 1) : ::unsetenv("XDG_STATE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(ResumeStore::DefaultFile().string(), c.file);
    }
    // The environment belongs to the whole process, so later tests would see these values. The
    // loop uses EXPECT, which carries on after a failure, so this point is still reached; a
    // variable that was unset is unset again, not left empty.
    oldState ? ::setenv("XDG_STATE_HOME", oldState->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    oldHome ? ::setenv("HOME", oldHome->c_str(), 1) : ::unsetenv("HOME");
}

TEST(ResumeRules, OnlyTheMiddleOfAFileIsWorthResumingAndTheNoticeSaysWhere) {
    struct Case {
        double time, length;
        bool worth;
    };
    // The first and last 30 seconds do not count, limits included: of 180000 ms, 30001 to 149999
    // is worth resuming. An unknown length or a time that is not a number never is.
    for (const Case& c : {Case{60000, 180000, true}, Case{30000, 180000, false}, Case{30001, 180000, true},
                          Case{150000, 180000, false}, Case{149999, 180000, true}, Case{40000, 0, false},
                          Case{NAN, 180000, false}})
        EXPECT_EQ(core::WorthResuming(c.time, c.length), c.worth) << c.time << " of " << c.length;
    EXPECT_EQ(core::ResumeNotice(2533000), "Resumed at 00:42:13 - press Home to start over");
    EXPECT_EQ(core::ResumeNotice(36000000 + 59499), "Resumed at 10:00:59 - press Home to start over");
}

// The player with a resume store in its temporary state folder and files that exist.
class ResumePlayerTest : public MenuPlayerTest {
protected:
    ResumePlayerTest() {
        for (const char* name : {"film.mkv", "other.mkv"}) writeFile(media(name), std::string(100, 'x'));
    }
    // Every run uses the same state file, which is how a position left by one player reaches the
    // next. The store is set before start() so that the new player has it from the beginning.
    core::Player& run() {
        store_ = std::make_unique<ResumeStore>(temp_.path() / "state/resume.json");
        resumeStore = store_.get();
        return start();
    }
    std::string media(const char* name) const { return (temp_.path() / name).string(); }
    // Plays the file to timeMs of a three-minute entry, as the position timer sees it.
    void playTo(core::Player& player, const char* name, double timeMs) {
        player.LoadThumb(name, media(name), false, true);
        // The length has to be known before the seek, which is refused outside the entry. The 500
        // ms after the seek let the position timer see the new time.
        engines.script.lengthMs = 180000;
        clock.advance(500);
        player.Execute("seekTo", timeMs);
        clock.advance(500);
    }
    // Returns the whole option, such as ":start-time=60.000", or an empty string if there is none,
    // which the tests read as starting at the beginning.
    std::string startOption() {
        const auto* control = engines.log.empty() ? nullptr : lastControl();
        if (!control) return "";
        for (const std::string& option : control->lastOptions)
            if (option.starts_with(":start-time=")) return option;
        return "";
    }
    const engine::FakeEngineControl* lastControl() {
        // Gives null when the player holds no control, so callers must check it.
        return dynamic_cast<const engine::FakeEngineControl*>(player_->transport().VLCPlayer());
    }
    std::unique_ptr<ResumeStore> store_;
};

TEST_F(ResumePlayerTest, AFileClosedHalfWayStartsThereNextTimeWithANoticeForAFewSeconds) {
    core::Player& first = run();
    playTo(first, "film.mkv", 60000);
    first.Unload();

    core::Player& second = run();
    second.LoadThumb("film.mkv", media("film.mkv"), false, true);
    // The engine takes seconds with three decimals, so 60000 ms becomes 60.000.
    EXPECT_EQ(startOption(), ":start-time=60.000");
    EXPECT_EQ(second.statusText(), "Resumed at 00:01:00 - press Home to start over");
    clock.advance(core::kResumeNoticeMs);
    EXPECT_EQ(second.statusText(), "");
}

TEST_F(ResumePlayerTest, HomeStartsOverAndTheFileIsNoLongerResumed) {
    core::Player& first = run();
    playTo(first, "film.mkv", 90000);
    first.Unload();
    core::Player& second = run();
    second.LoadThumb("film.mkv", media("film.mkv"), false, true);
    clock.advance(500);
    ASSERT_TRUE(second.Execute("startOver"));
    EXPECT_DOUBLE_EQ(second.timeMs(), 0);
    EXPECT_EQ(second.statusText(), "");
    clock.advance(500);
    // Leaves the file within its first 30 seconds, which is not worth resuming, so the 90 seconds
    // kept by the first run are gone as well.
    second.Unload();
    run().LoadThumb("film.mkv", media("film.mkv"), false, true);
    EXPECT_EQ(startOption(), "");
}

TEST_F(ResumePlayerTest, WhereAFileIsLeftDecidesWhatIsKept) {
    struct Case {
        const char* how;
        double timeMs;
        std::function<void(core::Player&)> leave;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"stopped half way", 100000, [](core::Player& p) { p.Execute("btnStop"); }, ":start-time=100.000"},
        {"left for another entry", 100000,
         [this](core::Player& p) { p.LoadThumb("other.mkv", media("other.mkv"), false, true); }, ":start-time=100.000"},
        {"closed barely begun", 20000, [](core::Player& p) { p.Unload(); }, ""},
        {"closed near the end", 160000, [](core::Player& p) { p.Unload(); }, ""},
        {"played to the end", 100000, [this](core::Player&) { endEntry(); }, ""},
    };
    for (const Case& c : cases) {
        // Without this, a position kept by one case could show up in the next.
        std::filesystem::remove(temp_.path() / "state/resume.json");
        core::Player& first = run();
        playTo(first, "film.mkv", c.timeMs);
        c.leave(first);
        // For the cases that close the player this is a second Unload, which must not change what
        // was kept.
        first.Unload();
        run().LoadThumb("film.mkv", media("film.mkv"), false, true);
        // Of three minutes, 20 s lies in the first 30 seconds and 160 s in the last 30, so neither
        // is kept. An entry played to its end is not resumed either, though it was last moved to
        // 100 s.
        EXPECT_EQ(startOption(), c.expected) << c.how;
    }
}

TEST_F(ResumePlayerTest, AChangedFileOrResumingTurnedOffStartsAtTheBeginning) {
    core::Player& first = run();
    playTo(first, "film.mkv", 60000);
    playTo(first, "other.mkv", 60000);
    first.Unload();
    // The new content has another length, 200 bytes instead of 100, so the file differs even if
    // both writes get the same modification time.
    writeFile(media("film.mkv"), std::string(200, 'y'));  // replaced by another file of that name

    core::Player& second = run();
    EXPECT_TRUE(second.resumeEnabled());
    second.LoadThumb("film.mkv", media("film.mkv"), false, true);
    EXPECT_EQ(startOption(), "");
    second.Execute("setResume", 0);
    EXPECT_FALSE(second.resumeEnabled());
    second.Unload();

    core::Player& third = run();
    EXPECT_FALSE(third.resumeEnabled());
    // This file was left at 60 s and has not changed, so it would resume there if the switch had
    // not carried over to this run.
    third.LoadThumb("other.mkv", media("other.mkv"), false, true);
    EXPECT_EQ(startOption(), "");
}

}  // namespace
}  // namespace korvel::test
