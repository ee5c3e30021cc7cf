#include "player/ui/window_manager.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace korvel::ui {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomOf(xcb_connection_t* c, std::string_view name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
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

// Only the xcb platform has one: the offscreen platform answers the X11 interface too, with none.
xcb_connection_t* xcbConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool WindowManagerMaximizes() {
    xcb_connection_t* c = xcbConnection();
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

bool SetKeptAbove(QWidget& window, bool on) {
    xcb_connection_t* connection = xcbConnection();
    if (!connection) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = atomOf(connection, "_NET_WM_STATE");
    const xcb_atom_t above = atomOf(connection, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE) return false;

    if (!window.isVisible()) {
        // Not mapped yet: the window manager reads the property when it maps the window (and Qt
        // keeps what it finds there when it adds its own states).
        const auto reply = property(connection, id, state, XCB_ATOM_ATOM);
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
        }
        std::erase(atoms, above);
        if (on) atoms.push_back(above);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    } else {
        // Mapped: the window manager is asked, as a pager would (source 1: an application).
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
        if (!tree) return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = above;
        message.data.data32[3] = 1;
        xcb_send_event(connection, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
    return true;
}

}  // namespace korvel::ui
