#pragma once
// The window-message layer: window handles, named properties, replaceable window procedures,
// synchronous messages and timers, as the player and the control library expect them.
// Handles are unique per user across processes; only the set-text message (and the is-window
// query) crosses processes.
//
// Threading: a WindowSystem belongs to one thread (the event loop's), as a Windows thread owns
// its windows; window procedures run on that thread only. Use one WindowSystem per process and
// runtime folder. While it waits for another process (sendSetText, isWindow on a foreign
// handle), this process's own incoming messages are served, as Windows does for a sent message,
// so two processes sending to each other never deadlock: procedures may be re-entered then.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsys/winsys_export.h"

namespace korvel::winsys {

using HWND = std::int32_t;  // 0 is "no window"; valid handles are positive
using UINT = std::uint32_t;
using WPARAM = std::intptr_t;
using LPARAM = std::intptr_t;  // for WM_SETTEXT: a const char* to NUL-terminated text
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_DESTROY = 2;
constexpr UINT WM_SETTEXT = 12;
constexpr UINT WM_GETTEXT = 13;  // wParam = buffer size, lParam = char* buffer
constexpr UINT WM_GETTEXTLENGTH = 14;
constexpr UINT WM_TIMER = 275;  // wParam = timer id
constexpr UINT WM_USER = 1024;

struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};
constexpr HWND HWND_TOPMOST = -1;
constexpr UINT SWP_NOSIZE = 1;
constexpr UINT SWP_NOMOVE = 2;

class Shell;

// Runs callbacks later on the owning thread's event loop; Qt supplies QTimer, tests a fake.
// stop() may be called from inside a tick. The driver must outlive the WindowSystem using it,
// or be taken away first with setTimerDriver(nullptr).
class KORVEL_WINSYS_EXPORT TimerDriver {
public:
    virtual ~TimerDriver() = default;
    // Starts a repeating timer; returns a driver id (> 0), or 0 when refused.
    virtual int start(int periodMs, std::function<void()> onTick) = 0;
    virtual void stop(int driverId) = 0;
};

class KORVEL_WINSYS_EXPORT WindowSystem {
public:
    // runtimeFolder: the per-user folder for handle blocks, the message registry, sockets and
    // lock files (created with mode 0700). An empty folder picks $XDG_RUNTIME_DIR/korvel or
    // the temp folder's "korvel-<uid>". Throws std::runtime_error when the folder cannot be
    // made a private folder of this user (for example one planted by another user).
    // Destruction sends no WM_DESTROY: windows left over simply stop being windows.
    // Sockets of processes that are gone are removed from the folder.
    explicit WindowSystem(std::string runtimeFolder = {});
    // A window system of this process alone: no runtime folder, no socket. Its windows cannot be
    // reached from other processes, handles of other processes are never windows to it, and
    // registered messages are numbered for this process only.
    struct LocalOnly {};
    explicit WindowSystem(LocalOnly);
    // The window system on the default runtime folder; when that folder is refused, one of this
    // process alone, with `refusal` saying in one line which folder and why (empty otherwise).
    static std::unique_ptr<WindowSystem> openOrAlone(std::string& refusal);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    const std::string& runtimeFolder() const;  // empty for a LocalOnly one
    bool shared() const;                       // false for a LocalOnly one

    // --- windows (class and property names compare without regard to case, as on Windows)
    // 0 when parent is given but is not a live window of this process. proc nullptr: the class's
    // procedure (the tooltip class "tooltips_class32" has one, see shell.h), else defWindowProc.
    HWND createWindow(const std::string& className, HWND parent = 0, std::uint32_t style = 0,
                      WNDPROC proc = nullptr);
    // Why the last createWindow failed, as an errno value (0 after one that succeeded): EINVAL
    // for a parent that is no window, EPERM for a window of another process (a window's
    // children live in its own process), ENOMEM when no handle could be had.
    int lastError() const;
    // Sends WM_DESTROY through the current procedure (the window is still a window then), then
    // destroys the children the same way; its timers die with it. False when not a window.
    bool destroyWindow(HWND hwnd);
    bool isWindow(HWND hwnd) const;                 // also for handles of other processes of this user
    std::int32_t windowProcessId(HWND hwnd) const;  // 0 when not a window
    std::string className(HWND hwnd) const;
    HWND parent(HWND hwnd) const;
    HWND firstChild(HWND hwnd) const;                     // 0: the first top-level window of this process
    HWND nextSibling(HWND hwnd) const;                    // children and top-level windows in creation order
    HWND findWindow(const std::string& className) const;  // top-level windows of this process
    std::uint32_t style(HWND hwnd) const;
    void setStyle(HWND hwnd, std::uint32_t style);
    std::string windowText(HWND hwnd) const;

    // Called by the default procedure after WM_SETTEXT changed the window's text.
    void setTextChangedHandler(HWND hwnd, std::function<void(HWND)> handler);

    // --- geometry, in screen pixels. Windows here are not drawn by winsys: whoever shows one
    // keeps its rectangle up to date. The client rectangle is the window's size at (0, 0).
    bool getWindowRect(HWND hwnd, RECT& rect) const;
    bool getClientRect(HWND hwnd, RECT& rect) const;
    bool setWindowRect(HWND hwnd, const RECT& rect);
    // SetWindowPos: insertAfter HWND_TOPMOST makes the window topmost; SWP_NOMOVE and
    // SWP_NOSIZE keep position and size. False when not a window of this process.
    bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    bool isTopmost(HWND hwnd) const;

    // The shell of this window system: notification area and tooltip windows.
    Shell& shell();

    // --- properties (a missing property reads 0)
    bool setProp(HWND hwnd, const std::string& name, std::intptr_t value);
    std::intptr_t getProp(HWND hwnd, const std::string& name) const;
    std::intptr_t removeProp(HWND hwnd, const std::string& name);

    // --- procedures
    WNDPROC setWindowProc(HWND hwnd, WNDPROC proc);  // returns the old one, nullptr on failure
    WNDPROC windowProc(HWND hwnd) const;
    LRESULT callWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Local windows get the message directly. For another process's window the WM_SETTEXT goes
    // to that process (only WM_SETTEXT does). The text ends at its first NUL byte, as a C string.
    LRESULT sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The cross-process form of WM_SETTEXT: waits for the owner's answer (its procedure's
    // result); 0 when the window or its process is gone, the peer is not this user, or no
    // answer came within timeoutMs.
    LRESULT sendSetText(HWND hwnd, const std::string& text, int timeoutMs = 5000);

    // --- timers (WM_TIMER through the current procedure, from the event loop)
    // Replaces a timer with the same (hwnd, id); periods below 10 ms become 10 ms. Returns id
    // (1 for id 0), 0 when hwnd is not a window of this process or the driver refuses. Timers
    // set before a driver is given start when it is.
    std::uintptr_t setTimer(HWND hwnd, std::uintptr_t id, unsigned periodMs);
    bool killTimer(HWND hwnd, std::uintptr_t id);
    void setTimerDriver(TimerDriver* driver);

    // --- register-message: the same name gives the same number (0xC000..0xFFFF) in every
    // process of this user; 0 on failure (also for an empty name, a name over 255 characters or
    // one holding a line break). Names compare without regard to case.
    UINT registerWindowMessage(const std::string& name);

    // --- incoming cross-process messages: the event loop watches this descriptor and calls
    // processIncoming() when it is readable. -1 when this process cannot listen (then it can
    // still send, but nobody can reach its windows).
    int incomingFd() const;
    void processIncoming();

    // The process-wide instance used by the free functions and the window procedures.
    static WindowSystem* current();
    static void setCurrent(WindowSystem* ws);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A named mutex as a lock file in the runtime folder (empty: the default folder). The lock is
// held from lock()/tryLock() until unlock() or the object's end; the system releases it when
// the process dies. Two NamedLock objects exclude each other even in one process.
class KORVEL_WINSYS_EXPORT NamedLock {
public:
    NamedLock(const std::string& runtimeFolder, const std::string& name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    bool lock();  // blocks until held; false on error (also when the folder is unusable)
    bool tryLock();
    void unlock();

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace korvel::winsys
