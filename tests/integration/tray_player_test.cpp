// The player's tray icon on a real desktop: Xvfb with trayer as the notification area, the real
// player with its control library beside it. With "Show in Tray." on, the icon is embedded in the
// tray; its right button opens the File popup; closing the player takes the icon away.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "player_process.h"
#include "tests/support/config_lines.h"
#include "tests/support/on_path.h"
#include "tests/support/trayer.h"
#include "tests/support/xvfb.h"
#include "x_windows.h"

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kShowIn = 13;  // its line in Config.cfg

int xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argp.data(), envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TrayPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("trayer") || !OnPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb, trayer, xdotool";
        xvfb = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
        tray = std::make_unique<Trayer>(xvfb->display(), sandbox.home(), sandbox.root() / "trayer.log");
        ASSERT_TRUE(tray->started());
        x = std::make_unique<XWindows>(xvfb->display());
        ASSERT_TRUE(x->connected());
        // No session bus: Qt embeds the icon in the X tray.
        sandbox.extraEnvironment = {"DISPLAY=" + xvfb->display(), "QT_QPA_PLATFORM=xcb"};
    }

    std::vector<XWindows::Shown> shown(pid_t pid, bool embedded) {
        std::vector<XWindows::Shown> out;
        for (const auto& w : x->shownWindowsOf(pid))
            if (w.embedded == embedded && w.width > 1 && w.height > 1) out.push_back(w);
        return out;
    }

    PlayerSandbox sandbox;
    std::unique_ptr<Xvfb> xvfb;
    std::unique_ptr<Trayer> tray;
    std::unique_ptr<XWindows> x;
};

TEST_F(TrayPlayer, TheIconShowsInTheTrayOpensTheFileMenuAndGoesWithThePlayer) {
    // A first run writes the settings; "Show in Tray." is then turned on.
    pid_t pid = sandbox.start();
    ASSERT_TRUE(sandbox.waitUntilRunningPlayer(pid, 20s)) << sandbox.log(pid);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return !shown(pid, false).empty(); }, 10s));
    EXPECT_TRUE(shown(pid, true).empty()) << "an icon although the setting is off";
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(sandbox.waitExit(pid, 20s).has_value());
    ASSERT_TRUE(std::filesystem::exists(sandbox.configFile()));
    SetConfigLines(sandbox.configFile(), {{kShowIn, " 1 "}});

    pid = sandbox.start();
    ASSERT_TRUE(sandbox.waitUntilRunningPlayer(pid, 20s)) << sandbox.log(pid);
    std::vector<XWindows::Shown> icons;
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return (icons = shown(pid, true)).size() == 1; }, 15s))
        << "the icon is not in the tray\n"
        << sandbox.log(pid);
    const XWindows::Shown icon = icons.front();
    EXPECT_GT(icon.top, 700) << "not in the tray at the bottom edge";

    // The right button on it: a popup of the player's opens on top of the screen.
    const std::size_t before = shown(pid, false).size();
    ASSERT_EQ(xdotool(xvfb->display(), {"mousemove", std::to_string(icon.left + icon.width / 2),
                                        std::to_string(icon.top + icon.height / 2)}),
              0);
    ::usleep(300000);  // the icon sees the pointer come in first
    ASSERT_EQ(xdotool(xvfb->display(), {"click", "3"}), 0);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return shown(pid, false).size() > before; }, 10s))
        << "no popup opened\n"
        << sandbox.log(pid);

    // It is the File popup: its "E&xit" closes the player, and the icon goes with it.
    ASSERT_EQ(xdotool(xvfb->display(), {"key", "x"}), 0);
    ASSERT_TRUE(sandbox.waitExit(pid, 20s).has_value()) << "the popup was not the File menu\n" << sandbox.log(pid);
    EXPECT_TRUE(x->shownWindowsOf(pid).empty());
    EXPECT_EQ(sandbox.log(pid).find("no tray icon"), std::string::npos) << sandbox.log(pid);
}

}  // namespace
}  // namespace korvel::test
