// The remembered window position and size under a real window manager, which puts the window in
// a frame of its own and tells the program where it is only once the window is shown. The
// player's window is frameless (it draws its own title bar), so its place and its frame's are one.
// The real player starts and closes again and again; its window must come back where it was.

#include "player_process.h"
#include "tests/support/config_lines.h"
#include "tests/support/on_path.h"
#include "tests/support/openbox.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"
#include "x_windows.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

// The numbers the lines of Config.cfg hold, by line number (from 1).
long number(const std::vector<std::string>& lines, std::size_t line) { return std::stol(lines.at(line - 1)); }
void setNumbers(const std::filesystem::path& file, const std::vector<std::pair<std::size_t, long>>& values) {
    std::map<std::size_t, std::string> lines;
    for (const auto& [line, value] : values) lines[line] = (value < 0 ? "" : " ") + std::to_string(value) + " ";
    SetConfigLines(file, lines);
}

constexpr std::size_t kRememberLastPos = 9, kRememberLastSize = 10, kWindowLeft = 42, kWindowTop = 43,
                      kWindowWidth = 44, kWindowHeight = 45;

class WindowGeometry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "window_geometry_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("openbox")) GTEST_SKIP() << "needs Xvfb and openbox";
        xvfb = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
        bus = std::make_unique<PrivateBus>(sandbox.root());
        ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
        windowManager = std::make_unique<Openbox>(xvfb->display(), sandbox.home(), sandbox.root() / "openbox.log");
        ASSERT_TRUE(windowManager->started());
        x = std::make_unique<XWindows>(xvfb->display());
        ASSERT_TRUE(x->connected());
        ASSERT_TRUE(PlayerSandbox::waitFor([&] { return x->windowManagerRunning(); }, 20s))
            << ReadBytes(sandbox.root() / "openbox.log");
        sandbox.extraEnvironment = {"DISPLAY=" + xvfb->display(), "QT_QPA_PLATFORM=xcb",
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus->address().toStdString()};
    }

    pid_t startRunning() {
        const pid_t pid = sandbox.start();
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(sandbox.waitUntilRunningPlayer(pid, 20s)) << sandbox.log(pid);
        return pid;
    }

    // The player's window once the window manager has framed and shown it, and its frame sits at
    // (left, top); what was last seen when that does not happen in time.
    std::pair<unsigned long, WindowPlace> waitForFrameAt(pid_t pid, int left, int top) {
        return waitForPlace(pid, [&](const WindowPlace& p) { return p.frameLeft == left && p.frameTop == top; });
    }
    // The same, once the framed window's place passes the check.
    std::pair<unsigned long, WindowPlace> waitForPlace(pid_t pid, const std::function<bool(const WindowPlace&)>& check) {
        unsigned long window = 0;
        WindowPlace seen;
        PlayerSandbox::waitFor(
            [&] {
                if (!window) window = x->managedWindowOf(pid);
                const auto place = window ? x->place(window) : std::nullopt;
                if (!place || !place->framed) return false;
                seen = *place;
                return check(seen);
            },
            10s);
        return {window, seen};
    }

    // Ends the player as the user would: through the window manager (the close button), or by a
    // signal as the desktop session does at log-out. Either way the settings are saved.
    void closePlayer(pid_t pid, unsigned long window, bool throughWindowManager) {
        if (throughWindowManager) x->closeThroughWindowManager(window);
        else ::kill(pid, SIGTERM);
        EXPECT_EQ(sandbox.waitExit(pid, 20s), 0) << sandbox.log(pid);
    }

    // A first run writes the defaults; their start-up width and height (388 × 515 pixels) give
    // the twips per pixel.
    void measureTwips() {
        const pid_t first = startRunning();
        ::kill(first, SIGTERM);
        ASSERT_EQ(sandbox.waitExit(first, 20s), 0);
        const auto defaults = ConfigLines(sandbox.configFile());
        ASSERT_EQ(defaults.size(), 46u);
        twipsX = number(defaults, kWindowWidth) / 388.0;
        twipsY = number(defaults, kWindowHeight) / 515.0;
        ASSERT_GT(twipsX, 1.0);
        ASSERT_GT(twipsY, 1.0);
    }
    long twipsOfX(int px) const { return std::lround(px * twipsX); }
    long twipsOfY(int px) const { return std::lround(px * twipsY); }

    // Declared first, removed last: the other helpers keep files in it.
    PlayerSandbox sandbox;
    std::unique_ptr<Xvfb> xvfb;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<Openbox> windowManager;
    std::unique_ptr<XWindows> x;
    double twipsX = 0, twipsY = 0;
};

TEST_F(WindowGeometry, RememberedPlaceSurvivesTenRunsAndAUserMove) {
    ASSERT_NO_FATAL_FAILURE(measureTwips());
    // The frame at (200, 150) with twips that fall between two pixels (they must survive
    // unchanged), and an inner area of 420 × 540.
    long left = twipsOfX(200) + 1, top = twipsOfY(150) + 1;
    const long width = twipsOfX(420), height = twipsOfY(540);
    setNumbers(sandbox.configFile(), {{kRememberLastPos, 1}, {kRememberLastSize, 1}, {kWindowLeft, left},
                                      {kWindowTop, top}, {kWindowWidth, width}, {kWindowHeight, height}});
    int frameLeft = 200, frameTop = 150;

    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const pid_t player = startRunning();
        const auto [window, seen] = waitForFrameAt(player, frameLeft, frameTop);
        ASSERT_NE(window, 0ul) << sandbox.log(player);
        // A window that creeps does so on every run: the first wrong run ends the test.
        ASSERT_EQ(seen.frameLeft, frameLeft);
        ASSERT_EQ(seen.frameTop, frameTop);
        EXPECT_EQ(seen.innerLeft, seen.frameLeft) << "frameless: no border of the window manager's";
        EXPECT_EQ(seen.innerTop, seen.frameTop) << "frameless: no title bar of the window manager's";
        EXPECT_EQ(seen.innerWidth, 420);
        EXPECT_EQ(seen.innerHeight, 540);

        if (run == 4) {
            // The user drags the window elsewhere: that place is remembered from now on.
            frameLeft = 90, frameTop = 60;
            x->moveFrameThroughWindowManager(window, frameLeft, frameTop);
            const auto moved = waitForFrameAt(player, frameLeft, frameTop).second;
            ASSERT_EQ(moved.frameLeft, frameLeft);
            ASSERT_EQ(moved.frameTop, frameTop);
            left = twipsOfX(frameLeft);
            top = twipsOfY(frameTop);
        }
        closePlayer(player, window, run % 2 == 0);

        const auto saved = ConfigLines(sandbox.configFile());
        ASSERT_EQ(saved.size(), 46u);
        EXPECT_EQ(number(saved, kWindowLeft), left);
        EXPECT_EQ(number(saved, kWindowTop), top);
        EXPECT_EQ(number(saved, kWindowWidth), width);
        EXPECT_EQ(number(saved, kWindowHeight), height);
    }
}

TEST_F(WindowGeometry, ResizedWindowIsRememberedAcrossARestart) {
    ASSERT_NO_FATAL_FAILURE(measureTwips());
    setNumbers(sandbox.configFile(), {{kRememberLastSize, 1}});
    // The inner area the window shows, once the window manager framed it and it has this size.
    const auto waitForSize = [&](pid_t pid, int width, int height) {
        return waitForPlace(pid, [&](const WindowPlace& p) { return p.innerWidth == width && p.innerHeight == height; });
    };

    const pid_t first = startRunning();
    const auto [window, started] = waitForSize(first, 388, 515);
    ASSERT_NE(window, 0ul) << sandbox.log(first);
    ASSERT_EQ(started.innerWidth, 388);
    // The user drags an edge; the window manager gives the window its new size.
    x->resizeThroughWindowManager(window, 520, 430);
    const auto resized = waitForSize(first, 520, 430).second;
    ASSERT_EQ(resized.innerWidth, 520);
    ASSERT_EQ(resized.innerHeight, 430);
    closePlayer(first, window, true);
    auto saved = ConfigLines(sandbox.configFile());
    ASSERT_EQ(saved.size(), 46u);
    EXPECT_EQ(number(saved, kWindowWidth), twipsOfX(520));
    EXPECT_EQ(number(saved, kWindowHeight), twipsOfY(430));

    // The next start opens at that size, and a close without a change keeps it.
    const pid_t second = startRunning();
    const auto [again, restored] = waitForSize(second, 520, 430);
    ASSERT_NE(again, 0ul) << sandbox.log(second);
    EXPECT_EQ(restored.innerWidth, 520);
    EXPECT_EQ(restored.innerHeight, 430);
    closePlayer(second, again, false);
    saved = ConfigLines(sandbox.configFile());
    EXPECT_EQ(number(saved, kWindowWidth), twipsOfX(520));
    EXPECT_EQ(number(saved, kWindowHeight), twipsOfY(430));
}

TEST_F(WindowGeometry, ClosingBeforeTheWindowManagerFramedTheWindowKeepsThePlace) {
    // Closed as soon as it runs, the window may not be framed yet: the place it was given is kept.
    ASSERT_NO_FATAL_FAILURE(measureTwips());
    const long left = twipsOfX(300) + 1, top = twipsOfY(40) + 1;
    setNumbers(sandbox.configFile(), {{kRememberLastPos, 1}, {kWindowLeft, left}, {kWindowTop, top}});
    for (int run = 0; run < 3; ++run) {
        const pid_t player = startRunning();
        ::kill(player, SIGTERM);
        ASSERT_EQ(sandbox.waitExit(player, 20s), 0) << sandbox.log(player);
        const auto saved = ConfigLines(sandbox.configFile());
        ASSERT_EQ(saved.size(), 46u);
        EXPECT_EQ(number(saved, kWindowLeft), left) << "run " << run;
        EXPECT_EQ(number(saved, kWindowTop), top) << "run " << run;
    }
}

}  // namespace
}  // namespace korvel::test
