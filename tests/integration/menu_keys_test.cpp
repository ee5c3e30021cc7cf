// The menus' keys in the real window: the player under Xvfb and openbox with the real engine,
// keys typed with xdotool into its active window, the outcome read over MPRIS on the test's own
// bus.

#include "mpris_player_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

class MenuKeys : public MprisPlayerFixture {
protected:
    void SetUp() override {
        MprisPlayerFixture::SetUp();
        startWindowManager();
    }
};

TEST_F(MenuKeys, ShortcutsOfTheMenuBarAndThePlayersKeysWorkInTheActiveWindow) {
    const std::string clip = makeClip("long.mkv", 30);
    const pid_t pid = startPlayer({clip});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, 20s));
    const QString window = mainWindow(pid);
    ASSERT_FALSE(window.isEmpty()) << sandbox.log(pid);

    struct Case {
        const char* keys;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"ctrl+Up", [&] { return property(kPlayer, "Rate").toDouble() == 2.0; }},    // Increase Speed
        {"ctrl+r", [&] { return property(kPlayer, "Rate").toDouble() == 1.0; }},     // Reset Speed
        {"space", [&] { return status() == QStringLiteral("Paused"); }},
        {"space", [&] { return status() == QStringLiteral("Playing"); }},
        {"Down", [&] { return std::abs(property(kPlayer, "Volume").toDouble() - 0.95) < 1e-9; }},
        {"m", [&] { return sandbox.log(pid).find("muted true") != std::string::npos; }},
        {"ctrl+s", [&] { return status() == QStringLiteral("Stopped"); }},           // Stop
    };
    for (const Case& c : cases) {
        press(window, QString::fromLatin1(c.keys));
        EXPECT_TRUE(PlayerSandbox::waitFor(c.done, 10s)) << c.keys << "\n" << sandbox.log(pid);
    }
    // Exit: the shutdown sequence saves the settings and the player ends.
    std::filesystem::remove(sandbox.configFile());
    press(window, QStringLiteral("ctrl+x"));
    EXPECT_EQ(sandbox.waitExit(pid, 20s), 0) << sandbox.log(pid);
    EXPECT_TRUE(std::filesystem::exists(sandbox.configFile()));
}

}  // namespace
}  // namespace korvel::test
