#pragma once
// Native X11 windows of a host as winsys windows: each attached X window gets a handle of the
// window system, kept at the X window's place on screen, and ended when the X window is
// destroyed, so a tray icon owned by it goes with it.

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <map>

#include "platform/winsys/winsys.h"

namespace quillon {

class X11Windows final : public QAbstractNativeEventFilter {
public:
    // Needs the process's QApplication on the xcb platform; the window system must outlive this.
    X11Windows(korvel::winsys::WindowSystem& ws, xcb_connection_t* connection);
    ~X11Windows() override;  // ends the handles it gave
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    // The handle of xid (the same one for the same window); 0 when xid is no window on the display.
    korvel::winsys::HWND attach(std::uint32_t xid);
    // Ends a handle given by attach; false when hwnd is not one.
    bool detach(korvel::winsys::HWND hwnd);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    static constexpr char kClassName[] = "QuillonX11Window";

private:
    void follow(xcb_window_t xid);  // the handle's rectangle = the X window's on screen
    void forget(xcb_window_t xid);

    korvel::winsys::WindowSystem& ws_;
    xcb_connection_t* c_;
    xcb_window_t root_;
    std::map<xcb_window_t, korvel::winsys::HWND> handles_;
    QObject anchor_;  // context of the queued work, which ends with this object
};

}  // namespace quillon
