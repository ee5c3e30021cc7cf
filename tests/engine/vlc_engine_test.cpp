// The libVLC binding played for real: headless (dummy video and audio outputs), on clips that
// ffmpeg makes in a temporary folder. Every wait polls against a deadline.

#include "platform/engine/vlc/vlc_engine.h"

#include <gtest/gtest.h>
#include <link.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "tests/support/temp_folder.h"

// Drives real libVLC controls through playback, seeking, snapshots, option handling and release,
// and checks what they report. The suite setup redirects the environment and makes the clips, so
// it has to run before a control is created. Tests get a control from Create, or from Playing
// where time must already be running, then call it and poll with WaitFor, because a new state can
// arrive after the call that asked for it has returned. The release test counts shared objects
// loaded in the whole process, so a control left over from an earlier test would show up there.
extern char** environ;

namespace korvel::engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Given both to create and to playlistAdd. The list mixes forms on purpose of the mapping tested
// further down: "overlay" yields no argument, while "snapshot-Width=640" becomes
// "--snapshot-width=640". RefusedOptionsDoNotStopTheEngine inserts at index 3, so at least three
// entries must stay.
const std::vector<std::string> kEngineOptions = {"overlay",
                                                 "snapshot-prefix=IMG_",
                                                 "snapshot-path=/tmp",
                                                 "snapshot-format=PNG",
                                                 "no-snapshot-preview",
                                                 "snapshot-sequential",
                                                 "no-disable-screensaver",
                                                 "snapshot-Width=640",
                                                 "snapshot-Height=480"};

// Returns whether the condition came true in time and leaves the verdict to the caller's ASSERT or
// EXPECT. The condition is tested before the deadline, so one that comes true during the last
// sleep still counts.
bool WaitFor(const std::function<bool()>& condition, Clock::duration limit = 10s) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// libVLC loads its plugins with its first instance and unloads them with its last, so while any
// instance lives the logger plugins, which every instance loads, stay loaded. (Some other plugins
// can never be unloaded and stay in any case.)
int LoadedLoggerPlugins() {
    int count = 0;
    // A C function taking a plain function pointer, so the lambda cannot capture and the counter
    // travels through the data pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            // Building a std::string from a null name would be undefined, hence the test in front.
            if (info->dlpi_name && std::string(info->dlpi_name).find("/vlc/plugins/logger/") != std::string::npos)
                ++*static_cast<int*>(data);
            // A nonzero value would end the walk at this object and leave later ones uncounted.
            return 0;
        },
        &count);
    return count;
}

// Gives the tool's exit code, or -1 if it could not be started or was ended by a signal. The
// arguments come by value because argv needs writable pointers, which point into these strings
// until the spawn has returned.
int RunTool(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ASSERT_EQ leaves the function it stands in, so this one must return void, and a failure does not
// stop the caller. The 160x120 picture is the size the snapshot test expects, and the sine tone
// gives the clip an audio track.
void MakeClip(const std::filesystem::path& path, int seconds) {
    const std::string duration = std::to_string(seconds);
    ASSERT_EQ(0, RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=160x120:rate=10:duration=" + duration, "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=" + duration, "-c:v", "mpeg4", "-c:a", "mp2",
                          "-shortest", path.string()}))
        << "ffmpeg could not make " << path;
}

// The folder and its clips are shared by the suite, while gtest builds a new fixture, and so a new
// engine_, for each test. A control held in a test body is destroyed before engine_.
class VlcEngineTest : public ::testing::Test {
protected:
    // The environment is changed for the whole process and has to be in place before the first
    // libVLC instance exists. The clip lengths matter too: tests expect about 2000 ms and 30000
    // ms.
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        // libVLC must find neither the user's settings nor a display or sound server
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            setenv(name, folder_->path().c_str(), 1);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("PULSE_SERVER");
        setenv("KORVEL_ENGINE_DUMMY", "1", 1);
        MakeClip(Short(), 2);
        MakeClip(Long(), 30);
        // The fixed seed makes the same bytes on each run, so the corrupt file cannot differ
        // between two runs.
        std::mt19937 random(7);
        std::string noise(200000, '\0');
        for (char& byte : noise) byte = static_cast<char>(random());
        test::WriteBytes(Corrupt(), noise);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // These three read folder_, so they work only between the suite's setup and teardown. Tables
    // that use them are therefore built inside test bodies, not at namespace scope.
    static std::string Short() { return (*folder_ / "short.mkv").string(); }
    static std::string Long() { return (*folder_ / "long.mkv").string(); }
    static std::string Corrupt() { return (*folder_ / "corrupt.mkv").string(); }

    // EXPECT_NE records a failure but goes on, so the result can still be null and callers test it
    // before use.
    std::unique_ptr<EngineControl> Create() {
        auto control = engine_.create(0, kEngineOptions);
        EXPECT_NE(control, nullptr);
        return control;
    }

    // A control playing the long clip, with time already running.
    std::unique_ptr<EngineControl> Playing() {
        auto control = Create();
        if (!control) return control;
        EXPECT_EQ(0, control->playlistAdd(Long(), "long", kEngineOptions));
        control->playlistPlay();
        // A time above 0 shows that the clip is really running, which a Playing state alone would
        // not. On a timeout the failure is recorded and the control is returned all the same.
        EXPECT_TRUE(WaitFor([&] { return control->inputTime() > 0; })) << "time never advanced";
        return control;
    }

    static bool Is(const EngineControl& control, EngineState state) { return control.inputState() == state; }

    VlcEngine engine_;
    static test::TempFolder* folder_;
};

test::TempFolder* VlcEngineTest::folder_ = nullptr;

TEST_F(VlcEngineTest, PlaysPausesResumesAndStops) {
    auto control = Playing();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->inputState(), EngineState::Playing);
    EXPECT_EQ(control->playlistItemsCount(), 1);
    EXPECT_NEAR(control->inputLength(), 30000, 500);

    control->playlistTogglePause();
    ASSERT_TRUE(WaitFor([&] { return Is(*control, EngineState::Paused); }));
    // Read once the pause has taken hold, so that a later time above it can only come from resumed
    // playback.
    const double pausedAt = control->inputTime();

    control->playlistTogglePause();
    ASSERT_TRUE(WaitFor([&] { return Is(*control, EngineState::Playing); }));
    EXPECT_TRUE(WaitFor([&] { return control->inputTime() > pausedAt; })) << "time stood still";

    control->playlistStop();
    // Checked without WaitFor: stop must have taken effect by the time it returns, with time and
    // position back at 0.
    EXPECT_EQ(control->inputState(), EngineState::Stopped);
    EXPECT_EQ(control->inputTime(), 0);
    EXPECT_EQ(control->inputPosition(), 0);
    EXPECT_EQ(control->playlistItemsCount(), 1) << "stop keeps the item";

    // from stopped, the pause toggle plays again
    control->playlistTogglePause();
    EXPECT_TRUE(WaitFor([&] { return Is(*control, EngineState::Playing); }));
}

TEST_F(VlcEngineTest, SeeksForwardAndBack) {
    auto control = Playing();
    ASSERT_NE(control, nullptr);

    // Played from the start, 10 s would not get past a third of the 30 s clip.
    control->setInputPosition(0.8);
    // 0.8 of 30 s is 24 s. The bounds, 0.78 (23.4 s) and 23000 ms, leave room for a seek that
    // lands slightly early.
    EXPECT_TRUE(WaitFor([&] { return control->inputPosition() >= 0.78; }))
        << "position " << control->inputPosition();
    EXPECT_GE(control->inputTime(), 23000);

    control->setInputPosition(0.1);
    // Playback only moves forward, so falling from about 0.8 to below 0.3 takes a real seek back.
    EXPECT_TRUE(WaitFor([&] { return control->inputPosition() < 0.3; }))
        << "position " << control->inputPosition();

    // below the start is the start
    control->setInputPosition(-0.05);
    // The last seek aimed at 3 s, so a time under 2000 ms shows that the negative position was
    // taken as 0 and not ignored.
    EXPECT_TRUE(WaitFor([&] { return control->inputTime() < 2000; }));
    EXPECT_EQ(control->inputState(), EngineState::Playing);
}

TEST_F(VlcEngineTest, DoubleRateKeepsPlaying) {
    auto control = Playing();
    ASSERT_NE(control, nullptr);
    control->setInputRate(2.0);
    // How much faster it runs is for a benchmark; here the rate must not stop or break playback.
    const double startTime = control->inputTime();
    // Counts 2000 ms of the clip's time, not of real time. Normal speed would also get there
    // within the 10 s limit, so a slow machine does not fail the test.
    ASSERT_TRUE(WaitFor([&] { return control->inputTime() >= startTime + 2000; }));
    EXPECT_EQ(control->inputState(), EngineState::Playing);
}

TEST_F(VlcEngineTest, AutoPlayRunsToTheEndAndPlaysAgain) {
    auto control = Create();
    ASSERT_NE(control, nullptr);
    // Set before the item is added: no playlistPlay follows, so adding the clip has to start it.
    control->setAutoPlay(true);
    ASSERT_EQ(0, control->playlistAdd(Short(), "short", kEngineOptions));

    ASSERT_TRUE(WaitFor([&] { return Is(*control, EngineState::Ended); }))
        << "state " << static_cast<int>(control->inputState());
    EXPECT_NEAR(control->inputLength(), 2000, 200);
    EXPECT_EQ(control->inputTime(), control->inputLength()) << "an ended clip has played all of it";
    EXPECT_EQ(control->inputPosition(), 1.0);

    control->playlistPlay();
    EXPECT_TRUE(WaitFor([&] { return Is(*control, EngineState::Playing); }));
    // The ended clip reported its full length, about 2000 ms, so a time below 1500 shows that it
    // went back to the start.
    EXPECT_LT(control->inputTime(), 1500) << "play after the end starts from the beginning";
}

TEST_F(VlcEngineTest, InputsThatCannotPlayEndOrFail) {
    struct Case {
        std::string location;
        bool errorExpected;  // libVLC may take a corrupt file for some stream and just end it
    };
    const Case cases[] = {
        {Corrupt(), false},
        {(*folder_ / "missing.mkv").string(), true},
        {"nosuchscheme:///nothing", true},
        {"dvd:///dev/no-such-drive", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        auto control = Create();
        ASSERT_NE(control, nullptr);
        // Adding succeeds even for a missing file or an unknown scheme; the failure shows later,
        // in the state, once play has tried to open it.
        EXPECT_EQ(0, control->playlistAdd(c.location, "", kEngineOptions));
        control->playlistPlay();
        ASSERT_TRUE(WaitFor([&] {
            return Is(*control, EngineState::Error) || Is(*control, EngineState::Ended);
        })) << "state "
            << static_cast<int>(control->inputState());
        if (c.errorExpected) {
            EXPECT_EQ(control->inputState(), EngineState::Error);
            // stays so: the player moves on when it sees it, whenever it looks
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(control->inputState(), EngineState::Error);
        }
    }
}

TEST_F(VlcEngineTest, EveryCallIsToleratedWithoutAnItem) {
    std::vector<bool> requests;
    // The callback writes into a local vector. The control is declared after that vector and so is
    // destroyed before it.
    engine_.onFullscreenRequest = [&](bool on) { requests.push_back(on); };
    auto control = Create();
    ASSERT_NE(control, nullptr);
    control->setVisible(true);
    control->move(0, 0, 320, 240);
    control->playlistPlay();
    control->playlistTogglePause();
    control->playlistStop();
    control->setInputPosition(0.5);
    control->setInputRate(2.0);
    // A zero rate and a volume of 150, above the 100 that Transport stops at, must leave the
    // control as idle as the other calls do.
    control->setInputRate(0.0);
    control->setAudioVolume(150);
    control->audioToggleMute();
    control->setVideoFullscreen(true);
    control->videoToggleFullscreen();
    control->videoToggleFullscreen();

    EXPECT_EQ(control->playlistItemsCount(), 0);
    // Idle, not Stopped, although playlistStop was called: without an item there was nothing to
    // stop.
    EXPECT_EQ(control->inputState(), EngineState::Idle);
    EXPECT_EQ(control->inputTime(), 0);
    EXPECT_EQ(control->inputLength(), 0);
    EXPECT_EQ(control->inputPosition(), 0);
    // Full screen is tracked without a video: set to true, then toggled to false and back to true,
    // with one request for each change.
    EXPECT_EQ(requests, (std::vector<bool>{true, false, true}));
}

// A PNG's signature and its IHDR width and height.
struct PngSize {
    std::uint32_t width = 0, height = 0;
};
std::optional<PngSize> ReadPngSize(const std::string& path) {
    const std::string bytes = test::ReadBytes(path);
    // The signature takes bytes 0 to 7, the chunk length 8 to 11, "IHDR" 12 to 15, the width 16 to
    // 19 and the height 20 to 23, hence 24 bytes. The size is tested first because compare throws
    // if its start lies past the end.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto be32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        // Most significant byte first: 00 00 00 A0 gives 160. Without the cast, a signed char A0
        // would be widened to a negative number and its sign bits would fill the upper bytes of
        // the result.
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return PngSize{be32(16), be32(20)};
}

TEST_F(VlcEngineTest, SnapshotsAreNumberedPngsWithThePrefixInTheFolder) {
    const std::filesystem::path shots = *folder_ / "shots";
    std::filesystem::create_directories(shots);
    // Occupies number 1, so the first snapshot has to pass over it and take 2.
    test::WriteBytes(shots / "IMG_00001.png", "an earlier picture");
    auto control = Playing();
    ASSERT_NE(control, nullptr);

    const std::optional<std::string> first = control->takeSnapshot(shots.string());
    ASSERT_TRUE(first) << "no snapshot while playing";
    EXPECT_EQ(*first, (shots / "IMG_00002.png").string()) << "an existing picture is never overwritten";
    EXPECT_EQ(test::ReadBytes(shots / "IMG_00001.png"), "an earlier picture");
    const std::optional<PngSize> size = ReadPngSize(*first);
    ASSERT_TRUE(size) << *first << " is no PNG";
    // The clip's 160x120, although the options passed to create name 640 and 480.
    EXPECT_EQ(size->width, 160u) << "the video's own size";
    EXPECT_EQ(size->height, 120u);

    control->playlistTogglePause();
    ASSERT_TRUE(WaitFor([&] { return Is(*control, EngineState::Paused); }));
    EXPECT_EQ(control->takeSnapshot(shots.string()), (shots / "IMG_00003.png").string()) << "paused";

    // A path that is no folder is never written as a file.
    EXPECT_FALSE(control->takeSnapshot((shots / "missing").string()));
    EXPECT_FALSE(std::filesystem::exists(shots / "missing"));
    // Here the path exists but is a file, so testing for existence alone would not be enough to
    // refuse it.
    EXPECT_FALSE(control->takeSnapshot((shots / "IMG_00001.png").string()));
    EXPECT_EQ(test::ReadBytes(shots / "IMG_00001.png"), "an earlier picture");

    control->playlistStop();
    EXPECT_FALSE(control->takeSnapshot(shots.string())) << "no video once stopped";
    EXPECT_FALSE(Create()->takeSnapshot(shots.string())) << "nothing to take without an item";
}

// A known option gets its leading dashes normalised to two, outer spaces removed and its name
// lowercased, while the value keeps its case and inner spaces: " --snapshot-width=320 " becomes
// "--snapshot-width=320", and "PNG" stays as it is. What libVLC does not accept yields no
// argument.
TEST_F(VlcEngineTest, EngineOptionsBecomeInstanceArguments) {
    struct Case {
        std::string option;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"snapshot-prefix=IMG_", {"--snapshot-prefix=IMG_"}},
        {"snapshot-path=/some/folder with space", {"--snapshot-path=/some/folder with space"}},
        {"snapshot-format=PNG", {"--snapshot-format=PNG"}},
        {"snapshot-preview", {"--snapshot-preview"}},
        {"no-snapshot-preview", {"--no-snapshot-preview"}},
        {"snapshot-sequential", {"--snapshot-sequential"}},
        {"disable-screensaver", {"--disable-screensaver"}},
        {"no-disable-screensaver", {"--no-disable-screensaver"}},
        {"snapshot-Width=640", {"--snapshot-width=640"}},
        {"snapshot-Height=480", {"--snapshot-height=480"}},
        {" --snapshot-width=320 ", {"--snapshot-width=320"}},
        {"overlay", {}},  // retired in libVLC 3
        {"no-overlay", {}},
        {"no-such-option", {}},
        {"snapshot-sequential=1", {}},  // a flag takes no value
        {"", {}},
        {"=value", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(VlcEngine::instanceArguments({c.option}), c.arguments);
    }
}

TEST_F(VlcEngineTest, RefusedOptionsDoNotStopTheEngine) {
    std::vector<std::string> options = kEngineOptions;
    // Puts the unknown option between valid ones, so the engine has to drop that entry and still
    // start with the rest.
    options.insert(options.begin() + 3, "no-such-option=1");
    auto control = engine_.create(0, options);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(0, control->playlistAdd(Short(), "", options));
    control->playlistPlay();
    EXPECT_TRUE(WaitFor([&] { return Is(*control, EngineState::Playing); }));
}

TEST_F(VlcEngineTest, ControlsComeAndGoInARow) {
    // As the player does for every entry; some are destroyed while still opening.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        auto control = Create();
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(0, control->playlistAdd(Short(), "", kEngineOptions));
        control->playlistPlay();
        // Rounds 4, 9, 14 and 19 wait for playback; the other 16 release their control right after
        // asking it to play.
        if (i % 5 == 4) {
            EXPECT_TRUE(WaitFor([&] { return Is(*control, EngineState::Playing); }));
        }
    }
    auto last = Playing();
    ASSERT_NE(last, nullptr);
}

TEST_F(VlcEngineTest, AReleasedControlLeavesNothingOfLibvlcBehind) {
    // Whatever the control went through, releasing it releases its media, player and instance;
    // any of them left would keep the instance, and with it libVLC's plugins, alive.
    struct Case {
        const char* name;
        std::function<void(EngineControl&)> run;
    };
    const Case cases[] = {
        {"never given an item", [](EngineControl&) {}},
        {"released while opening",
         [](EngineControl& control) {
             control.playlistAdd(Long(), "long", kEngineOptions);
             control.playlistPlay();
         }},
        {"released while playing",
         [](EngineControl& control) {
             control.playlistAdd(Long(), "long", kEngineOptions);
             control.playlistPlay();
             EXPECT_TRUE(WaitFor([&] { return control.inputTime() > 0; }));
         }},
        {"released after the end",
         [](EngineControl& control) {
             control.setAutoPlay(true);
             control.playlistAdd(Short(), "short", kEngineOptions);
             EXPECT_TRUE(WaitFor([&] { return Is(control, EngineState::Ended); }));
         }},
        {"released after stop",
         [](EngineControl& control) {
             control.setAutoPlay(true);
             control.playlistAdd(Short(), "short", kEngineOptions);
             EXPECT_TRUE(WaitFor([&] { return Is(control, EngineState::Playing); }));
             control.playlistStop();
         }},
        {"released after an error",
         [](EngineControl& control) {
             control.setAutoPlay(true);
             control.playlistAdd((*folder_ / "missing.mkv").string(), "", kEngineOptions);
             EXPECT_TRUE(WaitFor([&] { return Is(control, EngineState::Error); }));
         }},
    };
    // The counts below mean something only from a baseline of zero, so this stops the test if
    // another instance is still alive.
    ASSERT_EQ(LoadedLoggerPlugins(), 0) << "an instance of libVLC was left before this test";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = Create();
        ASSERT_NE(control, nullptr);
        c.run(*control);
        // Without this check, the final zero would also hold if the path searched for matched no
        // plugin at all.
        ASSERT_GT(LoadedLoggerPlugins(), 0) << "no sign of the live control's instance";
        // Released by hand, since the count must be taken after the control is gone but before the
        // loop body ends.
        control.reset();
        EXPECT_EQ(LoadedLoggerPlugins(), 0);
    }
}

}  // namespace
}  // namespace korvel::engine
