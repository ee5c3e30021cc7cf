// The window as a screen reader and a keyboard-only user meet it: the real player under Xvfb
// and openbox with the real engine, its accessible tree read over AT-SPI (at-spi2-core on the
// test's own session bus, python3-pyatspi reading it), keys typed with xdotool, the outcome
// read over MPRIS.

#include "mpris_player_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <set>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

const char* const kChromeButtons[] = {"Play", "Pause", "Stop", "Previous", "Next", "Rewind", "Fast Forward",
                                      "Playlist", "Open", "DVD", "Full Screen", "Mute", "Minimize", "Maximize",
                                      "Close"};

struct Node {
    int depth = 0;
    QString role, name, states;
    QStringList value;  // current, minimum, maximum for sliders
};

std::vector<Node> parse(const QString& text) {
    std::vector<Node> nodes;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 4) continue;
        nodes.push_back({f[0].toInt(), f[1], f[2], f[3], f.mid(4)});
    }
    return nodes;
}

class Accessible : public MprisPlayerFixture {
protected:
    // The test's bus starts the AT-SPI bus launcher on demand, with the test's environment: its
    // home and runtime folders are temporary ones, never the user's.
    static void SetUpTestSuite() {
        MprisPlayerFixture::SetUpTestSuite();
        static TempFolder home;
        const std::string path = home.path().string();
        std::filesystem::create_directories(home.path() / "run");
        std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ::setenv("HOME", path.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (path + "/.cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (path + "/run").c_str(), 1);
    }

    void SetUp() override {
        MprisPlayerFixture::SetUp();
        startWindowManager();
        // Qt serves AT-SPI whether or not the desktop asked for it.
        sandbox.extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    }

    // Runs the AT-SPI reader against the test's bus; its output.
    QString probe(const QStringList& args) {
        QProcess reader;
        QProcessEnvironment env;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.display()));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(sandbox.home().string()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((sandbox.root() / "run").string()));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        reader.setProcessEnvironment(env);
        reader.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KORVEL_ATSPI_PROBE)} + args);
        if (!reader.waitForFinished(60000)) {
            ::kill(static_cast<pid_t>(reader.processId()), SIGKILL);
            reader.waitForFinished(10000);
        }
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }
    // The role and name of what has the keyboard focus. Asked again when the answer is none:
    // while the focus moves, no object may have it for a moment.
    QString focused() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::vector<Node> nodes = parse(probe({QStringLiteral("focused")}));
            if (!nodes.empty()) return nodes.front().role + QLatin1Char('|') + nodes.front().name;
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }
    // Tab until what has the focus begins with this role and name; false when a whole round
    // found nothing.
    bool tabTo(const QString& window, const QString& roleAndName, int limit = 45) {
        for (int i = 0; i < limit; ++i) {
            if (focused().startsWith(roleAndName)) return true;
            press(window, QStringLiteral("Tab"));
        }
        return focused().startsWith(roleAndName);
    }
    double volume() { return property(kPlayer, "Volume").toDouble(); }
};

TEST_F(Accessible, AScreenReaderSeesTheChromeTheSlidersAndTheRowsAndPressesThem) {
    const std::string first = makeClip("first.mkv", 30);
    const pid_t pid = startPlayer({first});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, 20s));
    addTrack(clips[1]);
    addTrack(clips[2]);

    const std::vector<Node> tree = parse(probe({QStringLiteral("tree")}));
    ASSERT_FALSE(tree.empty());
    const auto has = [&](const char* role, const QString& name) {
        return std::find_if(tree.begin(), tree.end(), [&](const Node& n) {
                   return n.role == QLatin1String(role) && n.name == name;
               }) != tree.end();
    };
    // The caption is the window's name.
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const Node& n) {
        return n.role == QLatin1String("frame") && n.name.contains(QStringLiteral("first.mkv"));
    })) << probe({QStringLiteral("tree")}).toStdString();
    for (const char* name : kChromeButtons) EXPECT_TRUE(has("push button", QString::fromLatin1(name))) << name;
    // The sliders with their values: the volume in percent, the position in seconds of the entry.
    for (const Node& n : tree) {
        if (n.role != QLatin1String("slider")) continue;
        ASSERT_EQ(n.value.size(), 3) << n.name.toStdString();
        if (n.name == QLatin1String("Volume")) EXPECT_EQ(n.value, (QStringList{"100", "0", "100"}));
        if (n.name == QLatin1String("Position")) EXPECT_NEAR(n.value[2].toDouble(), 30, 1.5);
    }
    EXPECT_TRUE(has("slider", QStringLiteral("Volume")));
    EXPECT_TRUE(has("slider", QStringLiteral("Position")));
    // The playlist's rows with their titles; the first is selected.
    EXPECT_TRUE(has("list item", QStringLiteral("first.mkv")));
    EXPECT_TRUE(has("list item", QStringLiteral("clip1.mkv")));
    EXPECT_TRUE(has("list item", QStringLiteral("clip2.mkv")));

    // Pressed through AT-SPI, the buttons run their commands.
    EXPECT_EQ(probe({QStringLiteral("press"), QStringLiteral("Pause")}), QStringLiteral("pressed"));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Paused"); }, 10s)) << sandbox.log(pid);
    EXPECT_EQ(probe({QStringLiteral("press"), QStringLiteral("Play")}), QStringLiteral("pressed"));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, 10s)) << sandbox.log(pid);
    // A slider's value set through AT-SPI.
    EXPECT_EQ(probe({QStringLiteral("set"), QStringLiteral("Volume"), QStringLiteral("40")}), QStringLiteral("set"));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return std::abs(volume() - 0.4) < 1e-9; }, 10s));
}

TEST_F(Accessible, TheKeyboardAloneReachesEveryControlAndPlaysTheSecondEntry) {
    const std::string first = makeClip("first.mkv", 30);
    const std::string second = makeClip("second.mkv", 30);
    const pid_t pid = startPlayer({first});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, 20s));
    addTrack(second);
    const QString window = mainWindow(pid);
    ASSERT_FALSE(window.isEmpty()) << sandbox.log(pid);

    // Tab walks every control of the panel and the title bar.
    std::set<QString> reached;
    for (int i = 0; i < 24; ++i) {
        reached.insert(focused());
        press(window, QStringLiteral("Tab"));
    }
    // Play is disabled while playing, and Tab passes it by.
    for (const char* name : kChromeButtons)
        EXPECT_EQ(reached.count(QStringLiteral("push button|") + QString::fromLatin1(name)),
                  std::string_view(name) == "Play" ? 0u : 1u)
            << name;
    EXPECT_TRUE(reached.count(QStringLiteral("slider|Position")));
    EXPECT_TRUE(reached.count(QStringLiteral("slider|Volume")));

    // Space on the playlist button shows the list; Tab reaches it; Down and Enter play the
    // second entry there.
    ASSERT_TRUE(tabTo(window, QStringLiteral("push button|Playlist")));
    press(window, QStringLiteral("space"));
    // In the list the focus is on the list, or on its selected row when there is one.
    ASSERT_TRUE(tabTo(window, QStringLiteral("list"))) << focused().toStdString();
    press(window, QStringLiteral("Home"));
    press(window, QStringLiteral("Down"));
    press(window, QStringLiteral("Return"));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return url() == fileUrl(second); }, 10s)) << sandbox.log(pid);
    EXPECT_EQ(volume(), 1.0);  // Down moved the selection, not the volume

    // On the volume slider Left lowers it.
    ASSERT_TRUE(tabTo(window, QStringLiteral("slider|Volume")));
    press(window, QStringLiteral("Left"));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return std::abs(volume() - 0.95) < 1e-9; }, 10s));

    // Alt+L opens the PlayList menu: its first item has the focus.
    press(window, QStringLiteral("alt+l"));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return focused() == QStringLiteral("menu item|Add Media File(s)..."); }, 10s))
        << focused().toStdString();
    press(window, QStringLiteral("Escape"));
}

}  // namespace
}  // namespace korvel::test
