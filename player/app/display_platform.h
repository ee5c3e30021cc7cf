#pragma once
// Which Qt platform the player runs on, decided before the application object exists. libVLC 3
// draws video only into an X11 window, so where an X server is reachable (Xwayland included) the
// player runs on xcb unless the user chose a platform; on a Wayland display alone it runs on
// wayland and draws the video itself; with no display at all it says so and ends instead of
// letting the toolkit abort.

#include <functional>
#include <optional>
#include <string>

namespace korvel::app {

struct DisplayPlatform {
    std::string platform;  // to set as QT_QPA_PLATFORM; empty: leave the choice as it is
    std::string reason;    // one line for the log; empty when there is nothing to tell
    std::string failure;   // no display to run on: the message, and the program ends
};

struct DisplayProbe {
    // The environment variable's value; nullopt when it is not set.
    std::function<std::optional<std::string>(const char* name)> environment;
    // Whether the X server of this DISPLAY value accepts connections.
    std::function<bool(const std::string& display)> xServerReachable;
    // Whether the Wayland compositor of this WAYLAND_DISPLAY value accepts connections.
    std::function<bool(const std::string& display)> waylandReachable;
};

DisplayPlatform ChooseDisplayPlatform(const DisplayProbe& probe);

// The probe on this process: its environment and the servers' sockets.
DisplayProbe SystemDisplayProbe();

}  // namespace korvel::app
