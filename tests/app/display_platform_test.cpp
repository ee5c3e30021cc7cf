// The platform the player starts on, for the desktops people run: which servers answer and what
// the user set decide it, and no display at all is said instead of crashing.

#include "player/app/display_platform.h"

#include <gtest/gtest.h>

#include <map>

namespace korvel::app {
namespace {

// One row of the table. xUp and waylandUp are what the faked servers answer, whatever address is
// asked. The flags default to false, so a row can leave out its last fields.
struct Desktop {
    const char* name;
    std::map<std::string, std::string> environment;
    bool xUp = false;
    bool waylandUp = false;
    std::string platform;  // expected
    bool logged = false;   // a line tells why
    bool fails = false;
};

// Builds the probe from the row instead of the machine. The three callables go in by position: the
// environment, the X server, the Wayland compositor.
DisplayPlatform Choose(const Desktop& desktop) {
    return ChooseDisplayPlatform({[&](const char* name) -> std::optional<std::string> {
                                      const auto found = desktop.environment.find(name);
                                      // Unset and empty stay apart here: a missing variable gives
                                      // nullopt, an empty one an empty string. The row with an
                                      // empty QT_QPA_PLATFORM depends on that difference.
                                      if (found == desktop.environment.end()) return std::nullopt;
                                      return found->second;
                                  },
                                  [&](const std::string&) { return desktop.xUp; },
                                  [&](const std::string&) { return desktop.waylandUp; }});
}

// An empty platform stands for two results, either the user's own choice left alone or nothing
// usable, and the fails flag tells them apart. With both servers up, xcb is expected together with
// a reason; on the plain X11 desktop it comes without one.
const Desktop kDesktops[] = {
    {"GNOME on Wayland with Xwayland",
     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}, true, true, "xcb", true},
    {"the same, the user chose wayland",
     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}}, true, true, "", false},
    {"an empty choice is no choice",
     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", ""}}, true, true, "xcb", true},
    {"Wayland without an X server", {{"WAYLAND_DISPLAY", "wayland-1"}}, false, true, "wayland", true},
    {"Wayland session, DISPLAY left over from a dead X server",
     {{"DISPLAY", ":5"}, {"XDG_SESSION_TYPE", "wayland"}}, false, true, "wayland", true},
    {"X11 desktop", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, true, false, "xcb", false},
    {"offscreen needs no display", {{"QT_QPA_PLATFORM", "offscreen"}}, false, false, "", false},
    {"nothing at all", {}, false, false, "", false, true},
    {"DISPLAY set but no server", {{"DISPLAY", ":7"}}, false, false, "", false, true},
    {"xcb chosen, no X server", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, false, true, "", false, true},
    {"wayland chosen, no compositor", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, true, false, "", false, true},
};

TEST(DisplayPlatformTest, EachDesktopGetsItsPlatform) {
    for (const Desktop& desktop : kDesktops) {
        SCOPED_TRACE(desktop.name);
        const DisplayPlatform chosen = Choose(desktop);
        EXPECT_EQ(chosen.platform, desktop.platform);
        // Only the presence of a reason or a failure is compared; the text is printed when a row
        // does not match.
        EXPECT_EQ(!chosen.reason.empty(), desktop.logged) << chosen.reason;
        EXPECT_EQ(!chosen.failure.empty(), desktop.fails) << chosen.failure;
    }
}

TEST(DisplayPlatformTest, TheMessageNamesWhatWasTried) {
    const DisplayPlatform none = Choose({"", {{"DISPLAY", ":7"}, {"WAYLAND_DISPLAY", "wayland-3"}}, false, false, "", false, true});
    EXPECT_NE(none.failure.find("DISPLAY=:7"), std::string::npos) << none.failure;
    EXPECT_NE(none.failure.find("WAYLAND_DISPLAY=wayland-3"), std::string::npos) << none.failure;
    const DisplayPlatform unset = Choose({"", {}, false, false, "", false, true});
    EXPECT_NE(unset.failure.find("DISPLAY is not set"), std::string::npos) << unset.failure;
}

// The other tests fake the probe, this one uses the real one: a display nobody serves, text that
// names no display and a missing socket path must each give false.
TEST(DisplayPlatformTest, TheSystemProbeReachesNoServerOnAMissingSocket) {
    const DisplayProbe probe = SystemDisplayProbe();
    EXPECT_FALSE(probe.xServerReachable(":65000"));
    EXPECT_FALSE(probe.xServerReachable("garbage"));
    EXPECT_FALSE(probe.waylandReachable("/nonexistent/wayland-9"));
}

}  // namespace
}  // namespace korvel::app
