#include "player/ui/window_manager.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace korvel::ui {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomOf(xcb_connection_t* c, std::string_view name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    return Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
}

// The window a running manager names as its own, on the root and on itself; none when the
// manager has gone (its window with it) or there never was one.
xcb_window_t managerWindow(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = atomOf(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    const auto named = [&](xcb_window_t on) -> xcb_window_t {
        const auto reply = property(c, on, check, XCB_ATOM_WINDOW);
        if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t manager = named(root);
    return manager != XCB_WINDOW_NONE && named(manager) == manager ? manager : XCB_WINDOW_NONE;
}

}  // namespace

bool WindowManagerMaximizes() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (managerWindow(c, root) == XCB_WINDOW_NONE) return false;
    const auto supported = property(c, root, atomOf(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!supported || supported->type != XCB_ATOM_ATOM) return false;
    const xcb_atom_t wanted[] = {atomOf(c, "_NET_WM_STATE_MAXIMIZED_VERT"), atomOf(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    for (const xcb_atom_t atom : wanted) {
        if (atom == XCB_ATOM_NONE || std::find(atoms, atoms + count, atom) == atoms + count) return false;
    }
    return true;
}

}  // namespace korvel::ui
