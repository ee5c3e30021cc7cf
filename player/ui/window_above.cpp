/*
 * Adds _NET_WM_STATE_ABOVE to a window's states, or takes it out, by one of two routes. A hidden
 * window has its _NET_WM_STATE property rewritten directly; a shown one has the change requested
 * through a message to the root window. Both routes first need the two atoms and the native window
 * id. Each reply is waited for, so a call blocks for several round trips to the X server.
 */
#include "player/ui/window_above.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace korvel::ui {

namespace {

// xcb replies are malloc'ed and belong to the caller. The deleter is a plain function pointer, so
// each Reply has to be given &std::free when it is made.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 asks the server to create the atom if it does not exist, so XCB_ATOM_NONE comes back only
// when the request itself failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

}  // namespace

bool SetKeptAbove(QWidget& window, bool on) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* connection = x11->connection();
    // winId() makes the native window if there is none yet, so a window that was never shown can
    // still carry the property.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = Atom(connection, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE) return false;

    if (!window.isVisible()) {
        // Not mapped yet: the window manager reads the property when it maps the window (and Qt
        // keeps what it finds there when it adds its own states).
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr),
            &std::free);
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
        }
        // Erasing first keeps a single entry when "on" is asked twice; the other states in the
        // list are written back unchanged.
        std::erase(atoms, above);
        if (on) atoms.push_back(above);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    } else {
        // Mapped: the window manager is asked, as a pager would (source 1: an application).
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr),
                                           &std::free);
        if (!tree) return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = above;
        message.data.data32[3] = 1;
        // With these two masks the event reaches the client that handles substructure requests on
        // the root, which is the window manager.
        xcb_send_event(connection, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // xcb buffers requests; without the flush this one could wait until something else is sent.
    xcb_flush(connection);
    return true;
}

}  // namespace korvel::ui
