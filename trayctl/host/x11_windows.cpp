/*
 * Ties a host's X windows to handles of the window system through a map from X id to handle.
 * attach adds an entry and asks X for structure events; these reach nativeEventFilter, which
 * queues follow for a move or resize and forget for a destroyed window. The queued work looks the
 * id up again, because detach may have removed it in the meantime.
 */
#include "trayctl/host/x11_windows.h"

#include <cstdlib>

#include <QCoreApplication>

namespace quillon {

using korvel::winsys::HWND;
using korvel::winsys::RECT;

// root_ is the root window of the display's first screen, the origin for the coordinates in
// follow.
X11Windows::X11Windows(korvel::winsys::WindowSystem& ws, xcb_connection_t* connection)
    : ws_(ws), c_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Windows::~X11Windows() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // The map is moved out first, so a window procedure that calls detach while its window ends
    // does not change the map being walked.
    auto handles = std::move(handles_);
    for (const auto& [xid, hwnd] : handles) ws_.destroyWindow(hwnd);
}

HWND X11Windows::attach(std::uint32_t xid) {
    if (auto it = handles_.find(xid); it != handles_.end()) {
        // The handle may have been ended elsewhere; the stale entry is then dropped and a new
        // handle made.
        if (ws_.isWindow(it->second)) return it->second;
        handles_.erase(it);
    }
    // Checked requests: a wrong id is our caller's mistake, not an X error for Qt to print.
    xcb_generic_error_t* error = nullptr;
    auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, xid), &error);
    std::free(error);
    if (!attributes) return 0;
    // Our connection's own event mask on the host's window: its place and its end.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    // Setting the mask replaces this connection's earlier choice, so the old bits are kept in it;
    // without them Qt would lose events it had selected. The check waits for the answer and takes
    // an error out of the queue Qt reads.
    std::free(xcb_request_check(c_, xcb_change_window_attributes_checked(c_, xid, XCB_CW_EVENT_MASK, &mask)));
    const HWND hwnd = ws_.createWindow(kClassName);
    if (hwnd == 0) return 0;
    // Stored before follow, which finds the handle through the map.
    handles_[xid] = hwnd;
    follow(xid);
    return hwnd;
}

bool X11Windows::detach(HWND hwnd) {
    for (const auto& [xid, handle] : handles_) {
        if (handle != hwnd) continue;
        // forget erases the entry this loop stands on, so the loop must be left at once; it takes
        // the id by value for the same reason.
        forget(xid);
        return true;
    }
    return false;
}

void X11Windows::follow(xcb_window_t xid) {
    auto it = handles_.find(xid);
    if (it == handles_.end()) return;
    auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, xid), nullptr);
    // The geometry's own position is relative to the parent window, so the corner is translated to
    // the root. A 300 x 200 window at 100, 50 gives the rectangle 100, 50, 400, 250. If the window
    // is already gone, a reply is null and the old rectangle stays.
    auto* at = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, xid, root_, 0, 0), nullptr);
    if (geometry && at)
        ws_.setWindowRect(it->second, RECT{at->dst_x, at->dst_y, at->dst_x + geometry->width,
                                           at->dst_y + geometry->height});
    std::free(geometry);
    std::free(at);
}

void X11Windows::forget(xcb_window_t xid) {
    auto it = handles_.find(xid);
    if (it == handles_.end()) return;
    const HWND hwnd = it->second;
    // Erased before the window is destroyed, so code run by its end no longer finds the entry.
    handles_.erase(it);
    ws_.destroyWindow(hwnd);  // WM_DESTROY: the controls let go of it
}

bool X11Windows::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !message) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // Handled after Qt's own event handling: window procedures may run and call back into Qt.
    switch (event->response_type & ~0x80) {
        // The mask removes the bit that marks events sent by another client: 0x96 becomes 0x16,
        // ConfigureNotify.
        case XCB_CONFIGURE_NOTIFY: {
            const xcb_window_t xid = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window;
            // Only the id is captured, because the event's memory is not ours once the filter
            // returns.
            if (handles_.count(xid))
                QMetaObject::invokeMethod(&anchor_, [this, xid] { follow(xid); }, Qt::QueuedConnection);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t xid = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            if (handles_.count(xid))
                QMetaObject::invokeMethod(&anchor_, [this, xid] { forget(xid); }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
    }
    // False lets Qt go on handling the event itself.
    return false;
}

}  // namespace quillon
