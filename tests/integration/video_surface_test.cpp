// Where the real player's video shows, read from the screen: inside its pane on X11 with a window
// manager, also while it is kept above other windows (from the start or the Options dialog) and
// after the About box; under the playlist that fills the pane; and on Wayland (weston), through
// Xwayland as a GNOME session starts programs, on wayland itself and with no X server at all,
// through maximize, full screen and back.

#include "mpris_player_fixture.h"
#include "player/options/options_layout.h"
#include "tests/support/on_path.h"
#include "tests/support/weston.h"
#include "x_windows.h"

#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <csignal>
#include <thread>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Lines of Config.cfg, counted from 1.
constexpr std::size_t kPlayMode = 3, kRepeatMode = 4, kAlwaysOnTop = 5, kPlaylistPosition = 46;
// The video pane in a window of the starting size, 388 × 515: the client area.
const QRect kPane(15, 56, 358, 312);
// The playlist button, in the window.
constexpr int kPlaylistButtonX = 20, kPlaylistButtonY = 496;
// Weston's output below its panel, where a maximized window goes.
constexpr int kOutputWidth = 1024, kMaximizedHeight = 768 - 32;

// testsrc's colour bars: strong colour, which neither the skin nor the desktops show much of.
bool Colourful(std::uint32_t rgb) {
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return std::max({r, g, b}) - std::min({r, g, b}) > 100;
}

int ColourfulIn(const XWindows::Picture& picture, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(QRect(0, 0, picture.width, picture.height));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Colourful(picture.pixels[static_cast<std::size_t>(y) * picture.width + x])) ++count;
    return count;
}

// The longest run of indexes whose count passes the bar.
std::pair<int, int> LongestRun(const std::vector<int>& counts, int bar) {
    std::pair<int, int> best{0, -1};
    for (int start = -1, i = 0; i <= static_cast<int>(counts.size()); ++i) {
        const bool in = i < static_cast<int>(counts.size()) && counts[i] > bar;
        if (in && start < 0) start = i;
        if (!in && start >= 0) {
            if (i - 1 - start > best.second - best.first) best = {start, i - 1};
            start = -1;
        }
    }
    return best;
}

// Where the colour bars show on the screen; empty when they do not.
QRect PictureRect(const XWindows::Picture& picture) {
    std::vector<int> columns(picture.width), rows(picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Colourful(picture.pixels[static_cast<std::size_t>(y) * picture.width + x])) ++columns[x];
    const auto [left, right] = LongestRun(columns, 50);
    if (right < left) return {};
    for (int y = 0; y < picture.height; ++y)
        for (int x = left; x <= right; ++x)
            if (Colourful(picture.pixels[static_cast<std::size_t>(y) * picture.width + x])) ++rows[y];
    const auto [top, bottom] = LongestRun(rows, (right - left + 1) / 2);
    if (bottom - top < 40) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The skin's teal accent, which the playlist's selected row wears: not one of the video's bars.
bool IsAccent(std::uint32_t p) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return std::abs(r - 0x2e) < 12 && std::abs(g - 0xc9) < 12 && std::abs(b - 0xb8) < 12;
}

// The playlist's own colours: the skin's dark graphite surface and rows (never pure black, next
// to no colour in them) and the teal accent of the selected row; the video's black and its bars
// are none of these.
int ListColouredIn(const XWindows::Picture& picture, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            const bool graphite =
                std::min({r, g, b}) >= 0x18 && std::max({r, g, b}) <= 0x48 && std::max({r, g, b}) - std::min({r, g, b}) < 14;
            if (graphite || IsAccent(p)) ++count;
        }
    return count;
}

class VideoSurface : public MprisPlayerFixture {
protected:
    // A clip in the pane's proportions, so the picture fills the pane and shows where it is.
    std::string makeFilm(const std::string& name) {
        const fs::path path = sandbox.root() / name;
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=358x312:rate=25:duration=60 -f lavfi -i "
            "sine=duration=60 -c:v mpeg4 -c:a mp2 " + path.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path.string();
    }
    bool playing() {
        return PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing") && position() > 500'000; }, 30s);
    }
    // xdotool on the Xvfb: the screen the test reads.
    void tool(const QStringList& args) { xdotool(args); }
    // All in one run of the tool: the clicks of a double-click stay within the double-click time
    // on a loaded machine, where starting the tool anew for each may take longer than that.
    void clickScreen(QPoint at, int clicks = 1) {
        QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y())};
        for (int i = 0; i < clicks; ++i) args << "mousedown" << "1" << "sleep" << "0.06" << "mouseup" << "1" << "sleep" << "0.06";
        tool(args);
    }
};

// ---- X11 with a window manager ----------------------------------------------------------------

class X11VideoSurface : public VideoSurface {
protected:
    void SetUp() override {
        VideoSurface::SetUp();
        startWindowManager();
        x = std::make_unique<XWindows>(xvfb.display());
        ASSERT_TRUE(x->connected());
        ASSERT_TRUE(PlayerSandbox::waitFor([&] { return x->windowManagerRunning(); }, 10s));
    }
    // The pane on the screen, and what it shows.
    QRect paneOnScreen(pid_t pid) {
        const unsigned long window = x->managedWindowOf(pid);
        const auto place = window ? x->place(window) : std::nullopt;
        if (!place) return {};
        return kPane.translated(place->innerLeft, place->innerTop);
    }
    // The share of the pane the colour bars cover.
    double videoShare(pid_t pid) {
        const QRect pane = paneOnScreen(pid);
        const auto screen = x->screen();
        if (pane.isEmpty() || !screen) return 0;
        return static_cast<double>(ColourfulIn(*screen, pane)) / (pane.width() * pane.height());
    }
    bool videoInPane(pid_t pid) {
        return PlayerSandbox::waitFor([&] { return videoShare(pid) > 0.5; }, 10s);
    }
    // The player's windows that show, in the window manager's frames (libVLC's own video window
    // would be one); no tray runs here.
    int topLevelWindows(pid_t pid) { return static_cast<int>(x->shownWindowsOf(pid).size()); }
    // The share of the pane in the bars' yellow, cyan and magenta: the video, not the list's blue.
    double barShare(pid_t pid) {
        const QRect pane = paneOnScreen(pid);
        const auto screen = x->screen();
        if (pane.isEmpty() || !screen) return 1;
        int bars = 0;
        for (int y = pane.top(); y <= pane.bottom(); ++y)
            for (int x = pane.left(); x <= pane.right(); ++x) {
                std::uint32_t p = screen->pixels[static_cast<std::size_t>(y) * screen->width + x];
                int c[] = {static_cast<int>(p >> 16) & 0xff, static_cast<int>(p >> 8) & 0xff, static_cast<int>(p) & 0xff};
                std::sort(std::begin(c), std::end(c));
                if (c[0] < 80 && c[1] > 150 && !IsAccent(p)) ++bars;
            }
        return static_cast<double>(bars) / (pane.width() * pane.height());
    }

    // The player kept above from the start or not, playing the first of two films, and its
    // window (0 when the first does not play or no window shows).
    struct TwoFilms {
        pid_t pid = -1;
        unsigned long window = 0;
        std::string second;
    };
    TwoFilms playTwoFilms(bool keptAbove) {
        configure({{kPlayMode, " 0 "}, {kRepeatMode, " 0 "}, {kAlwaysOnTop, keptAbove ? " 1 " : " 0 "}});
        TwoFilms films{-1, 0, makeFilm("second.mkv")};
        films.pid = startPlayer({makeFilm("first.mkv")});
        addTrack(films.second);
        EXPECT_TRUE(playing()) << sandbox.log(films.pid);
        PlayerSandbox::waitFor([&] { return (films.window = x->managedWindowOf(films.pid)) != 0; }, 10s);
        return films;
    }
    void keptAboveThroughTheAboutBoxAndTheNextEntry(pid_t pid, unsigned long window, const std::string& next);

    std::unique_ptr<XWindows> x;
};

// Kept above, the video stays in the pane: the About box takes the window out of the band while
// it shows and puts it back after, and the next entry plays in the same pane, with no window of
// the engine's own.
void X11VideoSurface::keptAboveThroughTheAboutBoxAndTheNextEntry(pid_t pid, unsigned long window,
                                                                 const std::string& next) {
    const QString id = QString::number(window);
    tool({"windowactivate", "--sync", id});
    tool({"key", "--clearmodifiers", "alt+h"});
    std::this_thread::sleep_for(500ms);  // the menu opens
    tool({"key", "a"});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return topLevelWindows(pid) == 2; }, 10s)) << "the About box";
    EXPECT_FALSE(x->hasState(window, "_NET_WM_STATE_ABOVE"));
    tool({"key", "Escape"});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return topLevelWindows(pid) == 1; }, 10s));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return x->hasState(window, "_NET_WM_STATE_ABOVE"); }, 5s));

    call(kPlayer, QStringLiteral("Next"));
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return url() == fileUrl(next); }, 10s));
    ASSERT_TRUE(playing());
    EXPECT_TRUE(videoInPane(pid)) << "next entry";
    EXPECT_EQ(topLevelWindows(pid), 1) << "a window of the engine's own";
    EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "VLC"}), QString());
    EXPECT_EQ(x->managedWindowOf(pid), window);
}

TEST_F(X11VideoSurface, StartedKeptAboveTheVideoStaysInThePane) {
    const TwoFilms films = playTwoFilms(true);
    ASSERT_NE(films.window, 0ul);
    const pid_t pid = films.pid;
    const unsigned long window = films.window;
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return x->hasState(window, "_NET_WM_STATE_ABOVE"); }, 5s))
        << "started with always on top";
    EXPECT_TRUE(videoInPane(pid)) << "first entry";
    keptAboveThroughTheAboutBoxAndTheNextEntry(pid, window, films.second);
}

// Ticked in the Options dialog while the video plays, on the window that shows.
TEST_F(X11VideoSurface, KeptAboveFromTheOptionsTheVideoStaysInThePane) {
    const TwoFilms films = playTwoFilms(false);
    ASSERT_NE(films.window, 0ul);
    const pid_t pid = films.pid;
    const unsigned long window = films.window;
    ASSERT_TRUE(videoInPane(pid));
    EXPECT_FALSE(x->hasState(window, "_NET_WM_STATE_ABOVE"));

    // Tools > Options (Alt+T, its first item), "Always OnTop", OK.
    tool({"windowactivate", "--sync", QString::number(window)});
    tool({"key", "--clearmodifiers", "alt+t"});
    std::this_thread::sleep_for(500ms);  // the menu opens
    tool({"key", "Down", "Return"});
    QString dialog;
    ASSERT_TRUE(PlayerSandbox::waitFor(
        [&] {
            dialog = xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Options"});
            return !dialog.isEmpty() && !dialog.contains(QLatin1Char('\n'));
        },
        20s))
        << "the Options dialog";
    const options::Point box =
        options::PlaceControls(options::ChoosePage(options::kPlayerPage))[static_cast<std::size_t>(
                                                                              options::Control::SSCAlwaysOnTop)]
            .position;
    const options::Rect ok = options::LayOut(options::kPlayerPage, options::kDesignWidth, options::kDesignHeight)
                                 .hits[options::kHitOk];
    for (const QPoint at : {QPoint(box.x + 8, box.y + 11), QPoint(ok.left + ok.width() / 2, ok.top + ok.height() / 2)}) {
        tool({"mousemove", "--window", dialog, QString::number(at.x()), QString::number(at.y())});
        tool({"click", "1"});
    }
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return topLevelWindows(pid) == 1; }, 10s)) << "the dialog closed";
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return x->hasState(window, "_NET_WM_STATE_ABOVE"); }, 5s))
        << "kept above";
    EXPECT_EQ(x->managedWindowOf(pid), window);
    EXPECT_TRUE(videoInPane(pid)) << "after the Options dialog";
    keptAboveThroughTheAboutBoxAndTheNextEntry(pid, window, films.second);
}

TEST_F(X11VideoSurface, ThePlaylistInPositionFourCoversThePlayingVideo) {
    configure({{kPlayMode, " 0 "}, {kRepeatMode, " 0 "}, {kPlaylistPosition, " 4 "}});
    const pid_t pid = startPlayer({makeFilm("film.mkv")});
    ASSERT_TRUE(playing()) << sandbox.log(pid);
    ASSERT_TRUE(videoInPane(pid));
    const QRect pane = paneOnScreen(pid);
    const QPoint button = pane.topLeft() - kPane.topLeft() + QPoint(kPlaylistButtonX, kPlaylistButtonY);

    clickScreen(button);
    // The list's rows and dark background, no bars: its pixels, not the video's.
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return barShare(pid) < 0.03; }, 10s)) << barShare(pid);
    const auto screen = x->screen();
    ASSERT_TRUE(screen);
    EXPECT_GT(ListColouredIn(*screen, pane), pane.width() * pane.height() / 2);

    clickScreen(button);
    EXPECT_TRUE(videoInPane(pid)) << "hidden again";
    EXPECT_EQ(status(), QStringLiteral("Playing"));
}

// Pure blue, as the second half of the two-colour film is.
int BlueIn(const XWindows::Picture& picture, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(QRect(0, 0, picture.width, picture.height));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            if ((p & 0xff) > 180 && ((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80) ++count;
        }
    return count;
}

// The pointer over the progress bar of a playing film shows the picture of that moment above the
// bar, over the video's native window too: the film is red while it plays its first half, and
// the picture of its last quarter (blue) shows inside the pane.
TEST_F(X11VideoSurface, TheProgressBarsPreviewStandsAboveTheVideo) {
    configure({{kPlayMode, " 0 "}, {kRepeatMode, " 0 "}});
    const fs::path film = sandbox.root() / "two colours.mkv";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=red:size=358x312:rate=10:duration=60 "
                           "-f lavfi -i color=blue:size=358x312:rate=10:duration=60 -filter_complex concat=n=2:v=1:a=0 "
                           "-c:v mpeg4 -g 10 '" + film.string() + "'").c_str()),
              0);
    const pid_t pid = startPlayer({film.string()});
    ASSERT_TRUE(playing()) << sandbox.log(pid);
    ASSERT_TRUE(videoInPane(pid));
    const QRect pane = paneOnScreen(pid);
    const auto place = x->place(x->managedWindowOf(pid));
    ASSERT_TRUE(place);
    // The progress bar: 56 pixels in from either side, 109 above the window's bottom, 14 high.
    const QRect bar(place->innerLeft + 56, place->innerTop + place->innerHeight - 147 + 38, place->innerWidth - 112, 14);
    ASSERT_EQ(BlueIn(*x->screen(), pane), 0);

    tool({"mousemove", QString::number(bar.left() + bar.width() * 3 / 4), QString::number(bar.center().y())});
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return BlueIn(*x->screen(), pane) > 3000; }, 15s))
        << BlueIn(*x->screen(), pane) << "\n" << sandbox.log(pid);
    // Only the bottom of the pane, where the box stands, and the video on around it.
    EXPECT_LT(BlueIn(*x->screen(), pane), pane.width() * pane.height() / 3);
    EXPECT_GT(ColourfulIn(*x->screen(), pane), pane.width() * pane.height() / 2);

    // Off the bar: the box goes.
    tool({"mousemove", QString::number(pane.center().x()), QString::number(pane.center().y())});
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return BlueIn(*x->screen(), pane) == 0; }, 10s));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
}

// ---- Wayland: weston ------------------------------------------------------------------------

struct Desktop {
    const char* name;
    bool xwayland;      // an X server beside the compositor
    bool platformSet;   // QT_QPA_PLATFORM=wayland chosen by the user
    const char* logged;  // what the player says of its choice
    // weston's window manager for X clients keeps an X window maximized when it asks to be
    // restored; only Wayland windows go through the restoring half.
    bool restores;
};

class WaylandVideoSurface : public VideoSurface, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        for (const char* tool : {"weston", "Xwayland"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        VideoSurface::SetUp();
        const Desktop& desktop = GetParam();
        weston = std::make_unique<Weston>(xvfb.display(), sandbox.root() / "run", sandbox.home(),
                                          sandbox.root() / "weston.log", desktop.xwayland, kOutputWidth, 768);
        ASSERT_TRUE(weston->ready()) << weston->log();
        // As a GNOME session starts a program; only the user's choice sets the platform.
        sandbox.extraEnvironment = {"WAYLAND_DISPLAY=" + weston->socket(), "XDG_SESSION_TYPE=wayland",
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus->address().toStdString()};
        if (desktop.xwayland) sandbox.extraEnvironment.push_back("DISPLAY=" + weston->xwaylandDisplay());
        if (desktop.platformSet) sandbox.extraEnvironment.push_back("QT_QPA_PLATFORM=wayland");
        else sandbox.unsetEnvironment = {"QT_QPA_PLATFORM"};
        X = std::make_unique<XWindows>(xvfb.display());
        ASSERT_TRUE(X->connected());
    }
    // Where the bars show on weston's output once they hold still and are as wanted (or the
    // time is up).
    QRect picture(const std::function<bool(const QRect&)>& wanted = [](const QRect&) { return true; }) {
        QRect seen, last;
        PlayerSandbox::waitFor(
            [&] {
                const auto screen = X->screen();
                seen = screen ? PictureRect(*screen) : QRect();
                const bool settled = !seen.isEmpty() && seen == last && wanted(seen);
                last = seen;
                return settled;
            },
            10s);
        return seen;
    }
    static std::function<bool(const QRect&)> tallerThan(int height) {
        return [height](const QRect& r) { return r.height() > height; };
    }
    static std::function<bool(const QRect&)> heightNear(int height) {
        return [height](const QRect& r) { return std::abs(r.height() - height) <= 8; };
    }
    void key(const char* name) {
        tool({"key", name});
        std::this_thread::sleep_for(500ms);
    }

    // The player closes and writes its settings.
    void Close(pid_t pid) {
        fs::remove(sandbox.configFile());
        ::kill(pid, SIGTERM);
        EXPECT_EQ(sandbox.waitExit(pid, 20s), 0) << sandbox.log(pid);
        EXPECT_TRUE(fs::exists(sandbox.configFile())) << "the settings were not saved";
    }

    std::unique_ptr<Weston> weston;
    std::unique_ptr<XWindows> X;
};

bool Near(const QRect& a, const QRect& b) {
    return std::abs(a.left() - b.left()) <= 4 && std::abs(a.top() - b.top()) <= 4 &&
           std::abs(a.width() - b.width()) <= 4 && std::abs(a.height() - b.height()) <= 4;
}

TEST_P(WaylandVideoSurface, ThePictureShowsThroughMaximizeFullScreenAndBack) {
    const pid_t pid = startPlayer({makeFilm("film.mkv")});
    ASSERT_TRUE(playing()) << sandbox.log(pid);
    EXPECT_NE(sandbox.log(pid).find(GetParam().logged), std::string::npos) << sandbox.log(pid);

    const QRect normal = picture();
    ASSERT_FALSE(normal.isEmpty()) << "no picture on the screen\n" << sandbox.log(pid);
    EXPECT_NEAR(normal.height(), kPane.height(), 8) << "the picture fills the pane";
    clickScreen(normal.center());  // the keyboard goes to the player

    // Maximized (a double-click on the title bar), full screen, and back to maximized.
    clickScreen(normal.topLeft() - kPane.topLeft() + QPoint(120, 15), 2);
    const QRect maximized = picture(tallerThan(450));
    EXPECT_GT(maximized.height(), 450) << "maximized";
    key("F11");
    EXPECT_GT(picture(tallerThan(700)).height(), 700) << "full screen from maximized";
    key("Escape");
    EXPECT_TRUE(Near(picture([&](const QRect& r) { return Near(r, maximized); }), maximized)) << "back to maximized";
    ASSERT_TRUE(sandbox.running(pid)) << sandbox.log(pid);

    // The playlist paints as soon as it shows: maximized, the window spans the output's width
    // and the list takes the left third of the pane.
    const int windowTop = maximized.top() - kPane.top();
    const QPoint playlistButton(kPlaylistButtonX, windowTop + kMaximizedHeight - (515 - kPlaylistButtonY));
    clickScreen(playlistButton);
    std::this_thread::sleep_for(1s);
    const auto screen = X->screen();
    ASSERT_TRUE(screen);
    EXPECT_GT(ListColouredIn(*screen, QRect(kPane.left() + 10, maximized.top() + 80, 100, 100)), 100 * 100 / 2)
        << "the playlist";
    clickScreen(playlistButton);
    std::this_thread::sleep_for(1s);

    // Restored (the maximize button), full screen, and back to the normal size.
    if (!GetParam().restores) return Close(pid);
    clickScreen(QPoint(kOutputWidth - 41, windowTop + 13));
    EXPECT_NEAR(picture(heightNear(normal.height())).height(), normal.height(), 8) << "restored";
    key("F11");
    EXPECT_GT(picture(tallerThan(700)).height(), 700) << "full screen";
    key("Escape");
    EXPECT_NEAR(picture(heightNear(normal.height())).height(), normal.height(), 8) << "back to the normal size";
    ASSERT_TRUE(sandbox.running(pid)) << sandbox.log(pid);

    Close(pid);
}

INSTANTIATE_TEST_SUITE_P(
    Weston, WaylandVideoSurface,
    ::testing::Values(Desktop{"GnomeLike", true, false, "running on xcb", false},
                      Desktop{"WaylandChosen", true, true, "video: frames painted by the window", true},
                      Desktop{"NoXServer", false, false, "running on wayland", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel::test
