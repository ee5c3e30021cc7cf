#pragma once
// The window system the library runs for a host of its own (see IQuillonHost in quillon.h):
// started on the first call of a host object, ended when the last host object goes. What the
// process already has is joined, not duplicated: Korvel's player brings its QApplication, its
// window system and its shell, and then only X11 windows are added.

#include <QApplication>
#include <memory>
#include <thread>

#include "platform/winsys/qt/incoming_watcher.h"
#include "platform/winsys/qt/qt_shell.h"
#include "platform/winsys/qt/qt_timer_driver.h"
#include "trayctl/host/x11_windows.h"
#include "trayctl/quillon.h"

namespace quillon {

class HostRuntime {
public:
    // Host objects hold the runtime while they live; the last release ends it.
    static void hold();
    static void release();
    // The running runtime, started now when there is none. nullptr with E_FAIL when it cannot
    // start, with E_UNEXPECTED when called from another thread than the one it runs on.
    static HostRuntime* get(HRESULT& failure);

    ~HostRuntime();
    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    korvel::winsys::WindowSystem& windows() { return *ws_; }
    X11Windows& x11() { return *x11_; }
    void processEvents(int waitMs);

private:
    HostRuntime() = default;
    bool start();

    std::thread::id thread_;
    // QApplication keeps a reference to its argument count.
    int argc_ = 3;
    char* argv_[4] = {const_cast<char*>("quillon"), const_cast<char*>("-platform"), const_cast<char*>("xcb"),
                      nullptr};
    std::unique_ptr<QApplication> app_;  // only when the process had none
    std::unique_ptr<korvel::winsys::WindowSystem> ownWs_;  // only when the process had none
    korvel::winsys::WindowSystem* ws_ = nullptr;
    std::unique_ptr<korvel::winsys::QtTimerDriver> timers_;
    std::unique_ptr<korvel::winsys::IncomingWatcher> incoming_;
    std::unique_ptr<korvel::winsys::QtShell> shell_;  // only when the window system had no tray host
    std::unique_ptr<X11Windows> x11_;
};

}  // namespace quillon
