/*
 * Picks between X11 and Wayland by trying to connect to the display servers' local sockets.
 * ChooseDisplayPlatform reads the environment and reachability only through the probe it is given,
 * so its decision can be run on made-up answers; SystemDisplayProbe supplies the real ones. A
 * platform already set in QT_QPA_PLATFORM is weighed first, then X, then Wayland. The result
 * carries a platform, a failure message, or neither when the existing choice is left alone.
 */
#include "player/app/display_platform.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korvel::app {

namespace {

std::string Value(const DisplayProbe& probe, const char* name) {
    return probe.environment(name).value_or(std::string());
}

std::string XPart(const std::string& x) {
    return x.empty() ? "no X server (DISPLAY is not set)" : "no X server answers on DISPLAY=" + x;
}
std::string WaylandPart(const std::string& wayland) {
    return wayland.empty() ? "no Wayland compositor (WAYLAND_DISPLAY is not set)"
                           : "no Wayland compositor answers on WAYLAND_DISPLAY=" + wayland;
}
DisplayPlatform Failure(const std::string& why) { return {{}, {}, "Korvel cannot show its window: " + why + "."}; }

// Tries one connection and closes it again without sending anything; every error counts as no
// answer. An abstract name lives outside the file system and is marked by a zero byte in front,
// hence the offset of 1.
bool ConnectsTo(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // Keeps at least one zero byte after a file path and stops the copy below from running past
    // sun_path.
    if (path.size() + offset >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The length counts exactly the bytes used, because every byte of an abstract name is
    // significant: for "/tmp/.X11-unix/X1", 17 characters, it is the offset of sun_path plus 1
    // plus 17.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// ":1", ":1.0", "unix:1" reach the local socket of display 1; a host name is taken on trust, as
// finding out would mean waiting on the network.
bool XServerAnswers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return true;
    // Cuts out the display number without the screen: ":1.0" has its colon at 0 and its dot at 2,
    // so one character, "1", is taken. Without a dot the count is huge and substr stops at the end
    // of the string.
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string socket = "/tmp/.X11-unix/X" + number;
    return ConnectsTo(socket, false) || ConnectsTo(socket, true);
}

bool WaylandAnswers(const std::string& display) {
    // An absolute path is used as it is; another name is looked up in the runtime directory.
    if (display.starts_with('/')) return ConnectsTo(display, false);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    return ConnectsTo((std::filesystem::path(runtime) / display).string(), false);
}

}  // namespace

DisplayPlatform ChooseDisplayPlatform(const DisplayProbe& probe) {
    const std::string chosen = Value(probe, "QT_QPA_PLATFORM");
    const std::string x = Value(probe, "DISPLAY");
    // Qt's own default when WAYLAND_DISPLAY is unset.
    const std::string wayland = probe.environment("WAYLAND_DISPLAY").value_or(
        Value(probe, "XDG_SESSION_TYPE") == "wayland" ? "wayland-0" : "");
    // An empty name is never probed, which also leaves the failure text to say "not set" instead
    // of "does not answer".
    const bool xUp = !x.empty() && probe.xServerReachable(x);
    const bool waylandUp = !wayland.empty() && probe.waylandReachable(wayland);

    if (!chosen.empty()) {
        // The user's choice stands; only a display it cannot reach is said plainly.
        if (chosen.starts_with("xcb") && !xUp) return Failure("QT_QPA_PLATFORM=" + chosen + " and " + XPart(x));
        if (chosen.starts_with("wayland") && !waylandUp)
            return Failure("QT_QPA_PLATFORM=" + chosen + " and " + WaylandPart(wayland));
        return {};
    }
    if (xUp && waylandUp)
        return {"xcb", "Wayland session with an X server (DISPLAY=" + x + "): running on xcb, so the video is drawn "
                       "in the window by the engine (QT_QPA_PLATFORM=wayland overrides)", {}};
    if (xUp) return {"xcb", {}, {}};
    if (waylandUp)
        return {"wayland", "Wayland session without an X server: running on wayland, the video is painted by the player", {}};
    return Failure(XPart(x) + " and " + WaylandPart(wayland));
}

DisplayProbe SystemDisplayProbe() {
    return {[](const char* name) -> std::optional<std::string> {
                const char* value = std::getenv(name);
                if (!value) return std::nullopt;
                return std::string(value);
            },
            XServerAnswers, WaylandAnswers};
}

}  // namespace korvel::app
