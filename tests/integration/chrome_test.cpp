// The drawn window of the real player under Xvfb and a real window manager, used with the mouse
// as a user would (xdotool, in window coordinates): its faces play, pause and stop what MPRIS
// reports, the cut-off lower part of a face and a disabled face do nothing, the title bar moves
// the window, the right edge stops at the smallest width, maximize disables minimize, and a
// double-click on the icon closes the player.

#include "player_process.h"
#include "tests/support/on_path.h"
#include "tests/support/openbox.h"
#include "tests/support/plain_skin.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"
#include "x_windows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

class Chrome : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "chrome_test";
        static char* argv[] = {name, nullptr};
        // Pictures are drawn here (the plain skin), off any screen.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    }

    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "ffmpeg"}) {
            if (!OnPath(tool)) GTEST_SKIP() << "needs " << tool;
        }
        xvfb = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
        bus = std::make_unique<PrivateBus>(sandbox.root());
        ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus->address(), QStringLiteral("chrome-test-%1").arg(++connections)));
        ASSERT_TRUE(connection->isConnected());
        x = std::make_unique<XWindows>(xvfb->display());
        ASSERT_TRUE(x->connected());
        if (withWindowManager) {
            windowManager = std::make_unique<Openbox>(xvfb->display(), sandbox.home(), sandbox.root() / "openbox.log");
            ASSERT_TRUE(windowManager->started());
            ASSERT_TRUE(PlayerSandbox::waitFor([&] { return x->windowManagerRunning(); }, 20s));
        }
        sandbox.extraEnvironment = {"DISPLAY=" + xvfb->display(), "QT_QPA_PLATFORM=xcb",
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus->address().toStdString()};
        if (!std::filesystem::exists(sandbox.programFolder() / "images")) {
            ASSERT_GT(WritePlainSkin(sandbox.programFolder()), 90);
        }
    }

    // Starts the player on a clip long enough to click around in, and waits for its window.
    void start() {
        const std::string clip = (sandbox.root() / "clip.mkv").string();
        const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10:duration=60"
                                 " -f lavfi -i sine=duration=60 -c:v mpeg4 -c:a mp2 " + clip;
        ASSERT_EQ(std::system(make.c_str()), 0);
        pid = sandbox.start({clip});
        ASSERT_TRUE(sandbox.waitUntilRunningPlayer(pid, 30s)) << sandbox.log(pid);
        ASSERT_TRUE(PlayerSandbox::waitFor([&] { return (window = mainWindowOf(pid)) != 0; }, 10s));
        ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Playing"; }, 20s)) << sandbox.log(pid);
    }

    // The window the window manager manages; with none, the process's largest top-level window.
    unsigned long mainWindowOf(pid_t of) {
        if (windowManager) return x->managedWindowOf(of);
        unsigned long largest = 0;
        int area = 0;
        for (const XWindows::Shown& shown : x->shownWindowsOf(of)) {
            if (shown.embedded || shown.width * shown.height <= area) continue;
            largest = shown.window;
            area = shown.width * shown.height;
        }
        return largest;
    }

    void TearDown() override {
        if (pid > 0 && sandbox.running(pid)) {
            ::kill(pid, SIGTERM);
            sandbox.waitExit(pid, 20s);
        }
    }

    std::string status() {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.korvel"), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlaybackStatus")});
        const QDBusMessage reply = connection->call(message, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant().toString().toStdString();
    }

    // xdotool on the test's display; "%w" stands for the player's window.
    void xdotool(std::string args) {
        for (std::size_t at; (at = args.find("%w")) != std::string::npos;) args.replace(at, 2, std::to_string(window));
        const std::string command = "DISPLAY=" + xvfb->display() + " xdotool " + args;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void clickAt(int px, int py) { xdotool("mousemove --window %w " + std::to_string(px) + " " + std::to_string(py) + " click 1"); }
    // Drags with the left button from (px, py) in the window by (dx, dy), in steps as a hand
    // would. The steps are on the screen: the window moves under the pointer.
    void drag(int px, int py, int dx, int dy) {
        const auto at = place();
        ASSERT_TRUE(at);
        const int sx = at->innerLeft + px, sy = at->innerTop + py;
        xdotool("mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " mousedown 1");
        std::this_thread::sleep_for(200ms);
        for (int step = 1; step <= 10; ++step) {
            xdotool("mousemove " + std::to_string(sx + dx * step / 10) + " " + std::to_string(sy + dy * step / 10));
            std::this_thread::sleep_for(30ms);
        }
        xdotool("mouseup 1");
    }
    // A double-click at a hand's pace: a press on the title bar hands the window to the window
    // manager's move, which ends at the release.
    void doubleClickAt(int px, int py) {
        xdotool("mousemove --window %w " + std::to_string(px) + " " + std::to_string(py) +
                " mousedown 1 sleep 0.08 mouseup 1 sleep 0.08 mousedown 1 sleep 0.08 mouseup 1");
    }
    // Whether the status stays as it is for a while.
    bool stays(const std::string& expected) {
        return !PlayerSandbox::waitFor([&] { return status() != expected; }, 1500ms);
    }
    std::optional<WindowPlace> place() { return x->place(window); }
    bool waitForPlace(const std::function<bool(const WindowPlace&)>& wanted) {
        return PlayerSandbox::waitFor([&] { const auto p = place(); return p && wanted(*p); }, 10s);
    }
    // Kept for a look when KORVEL_SCREENSHOTS names a folder.
    void screenshot(const std::string& name) {
        const char* folder = std::getenv("KORVEL_SCREENSHOTS");
        if (!folder) return;
        std::this_thread::sleep_for(300ms);
        const auto picture = x->picture(window);
        if (!picture) return;
        QImage image(picture->width, picture->height, QImage::Format_RGB32);
        for (int row = 0; row < picture->height; ++row)
            std::copy_n(picture->pixels.data() + static_cast<std::size_t>(row) * picture->width, picture->width,
                        reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
        image.save(QString::fromLocal8Bit(folder) + "/xvfb-" + QString::fromStdString(name) + ".png");
    }

    PlayerSandbox sandbox;
    std::unique_ptr<Xvfb> xvfb;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> connection;
    bool withWindowManager = true;
    std::unique_ptr<Openbox> windowManager;
    std::unique_ptr<XWindows> x;
    pid_t pid = -1;
    unsigned long window = 0;
    static inline int connections = 0;
};

// At the start-up size (388 × 515): play 160..229 × 428..487 (its face goes down to 511), pause
// from 229 and stop from 124 at 458, the title bar 31 high, minimize at 312, maximize at 335.
TEST_F(Chrome, FacesPlayPauseAndStopAndTheRestOfAFaceDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto before = place();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->innerWidth, 388);
    EXPECT_EQ(before->innerHeight, 515);
    xdotool("mousemove --window %w 194 440");
    screenshot("playing-hover-play");

    clickAt(246, 466);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Paused"; }, 5s)) << status();
    clickAt(194, 440);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Playing"; }, 5s)) << status();
    clickAt(142, 466);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Stopped"; }, 5s)) << status();
    screenshot("stopped");

    clickAt(194, 495);  // the lower part of play's face
    EXPECT_TRUE(stays("Stopped"));
    clickAt(246, 466);  // pause is disabled while stopped
    EXPECT_TRUE(stays("Stopped"));
    clickAt(194, 430);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Playing"; }, 5s)) << status();
    xdotool("mousemove --window %w 194 440 mousedown 1");
    screenshot("pressed-play");
    xdotool("mouseup 1");
}

TEST_F(Chrome, TitleBarMovesTheWindowAndTheRightEdgeStopsAtTheSmallestWidth) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForPlace([](const WindowPlace& p) { return p.framed; }));
    const WindowPlace before = *place();
    // Frameless: what the window manager holds is the window itself.
    EXPECT_EQ(before.innerLeft, before.frameLeft);
    EXPECT_EQ(before.innerTop, before.frameTop);

    drag(200, 15, -60, 40);
    EXPECT_TRUE(waitForPlace([&](const WindowPlace& p) {
        return p.innerLeft == before.innerLeft - 60 && p.innerTop == before.innerTop + 40;
    })) << before.innerLeft << "," << before.innerTop << " -> " << place()->innerLeft << "," << place()->innerTop;

    // Back from the window system's move, the faces answer the hovering pointer again.
    xdotool("mousemove --window %w 98 490");
    screenshot("hover-open-after-move");

    drag(386, 200, -120, 0);
    EXPECT_TRUE(waitForPlace([](const WindowPlace& p) { return p.innerWidth == 370; })) << place()->innerWidth;
    EXPECT_EQ(place()->innerHeight, 515);
    screenshot("narrowest");
    drag(368, 200, 200, 0);
    EXPECT_TRUE(waitForPlace([](const WindowPlace& p) { return p.innerWidth > 500; })) << place()->innerWidth;
    screenshot("wider");
}

TEST_F(Chrome, MaximizeToggleDisablesMinimizeAndTheIconClosesThePlayer) {
    ASSERT_NO_FATAL_FAILURE(start());
    clickAt(340, 10);
    ASSERT_TRUE(waitForPlace([](const WindowPlace& p) { return p.innerWidth == 1024 && p.innerHeight == 768; }))
        << place()->innerWidth << "x" << place()->innerHeight;
    screenshot("maximized");
    // Minimize (at 948 now) does nothing while maximized.
    clickAt(950, 10);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(x->managedWindowOf(pid), window) << "still shown";
    const auto restored = [](const WindowPlace& p) { return p.innerWidth == 388 && p.innerHeight == 515; };
    const auto maximized = [](const WindowPlace& p) { return p.innerWidth == 1024 && p.innerHeight == 768; };
    // A double-click on the title restores (on its label), and maximizes (below the label).
    doubleClickAt(300, 15);
    ASSERT_TRUE(waitForPlace(restored)) << place()->innerWidth << "x" << place()->innerHeight;
    doubleClickAt(200, 28);
    ASSERT_TRUE(waitForPlace(maximized)) << place()->innerWidth << "x" << place()->innerHeight;
    // Restore by the face, now at the right end of the wide title bar.
    clickAt(1024 - 53 + 10, 10);
    ASSERT_TRUE(waitForPlace(restored)) << place()->innerWidth << "x" << place()->innerHeight;
    // Minimize works again.
    clickAt(315, 10);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return x->managedWindowOf(pid) == 0; }, 5s)) << "minimized";

    xdotool("windowactivate %w");
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return x->managedWindowOf(pid) == window; }, 5s));
    doubleClickAt(10, 10);
    EXPECT_EQ(sandbox.waitExit(pid, 20s), 0) << sandbox.log(pid);
}

// A bare X server: nothing answers the request to maximize, so the window takes the screen itself,
// and once restored it is where it was and moves and resizes by its own chrome.
class ChromeWithoutWindowManager : public Chrome {
protected:
    void SetUp() override {
        withWindowManager = false;
        Chrome::SetUp();
    }
};

TEST_F(ChromeWithoutWindowManager, MaximizeTakesTheScreenAndRestoreGivesTheWindowBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForPlace([](const WindowPlace& p) { return p.innerWidth == 388 && p.innerHeight == 515; }));
    const WindowPlace before = *place();
    clickAt(340, 10);
    ASSERT_TRUE(waitForPlace([](const WindowPlace& p) {
        return p.innerLeft == 0 && p.innerTop == 0 && p.innerWidth == 1024 && p.innerHeight == 768;
    })) << place()->innerWidth << "x" << place()->innerHeight;
    screenshot("maximized-without-window-manager");
    // Restore by the face, at the right end of the wide title bar.
    clickAt(1024 - 53 + 10, 10);
    ASSERT_TRUE(waitForPlace([&](const WindowPlace& p) {
        return p.innerLeft == before.innerLeft && p.innerTop == before.innerTop && p.innerWidth == 388 &&
               p.innerHeight == 515;
    })) << place()->innerLeft << "," << place()->innerTop << " " << place()->innerWidth << "x" << place()->innerHeight;
    // The title bar moves it and the right edge resizes it again.
    drag(200, 15, 60, 40);
    EXPECT_TRUE(waitForPlace([&](const WindowPlace& p) {
        return p.innerLeft == before.innerLeft + 60 && p.innerTop == before.innerTop + 40;
    })) << place()->innerLeft << "," << place()->innerTop;
    drag(386, 200, 50, 0);
    EXPECT_TRUE(waitForPlace([](const WindowPlace& p) { return p.innerWidth > 400; })) << place()->innerWidth;
}

}  // namespace
}  // namespace korvel::test
