/*
 * Implements WindowSystem on top of Impl, which joins the handles, window records, timers, socket
 * server and shell. A message to a local window goes from sendMessage through callWindowProc into
 * the window's procedure, which may pass it on to defWindowProc and so to Impl::defaultProc. For a
 * foreign handle, set-text and is-window requests go through Impl::ask to the owning process,
 * where Impl::incoming answers them. A procedure may destroy windows or re-enter this code, so a
 * Window pointer must be looked up again after one has run.
 */
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/winsys/handle_allocator.h"
#include "platform/winsys/ipc_channel.h"
#include "platform/winsys/message_registry.h"
#include "platform/winsys/runtime_folder.h"
#include "platform/winsys/shell.h"
#include "platform/winsys/timer_table.h"
#include "platform/winsys/window_table.h"
#include "platform/winsys/winsys.h"

namespace korvel::winsys {

using namespace detail;

namespace {

constexpr int kIsWindowTimeoutMs = 2000;

std::atomic<WindowSystem*> g_current{nullptr};

// The window system whose procedure call is running on this thread: the static defWindowProc
// works on the windows of the system that called it, even when several exist (tests).
thread_local WindowSystem* t_dispatching = nullptr;

class Dispatching {
public:
    // The previous value is saved, not just cleared, because calls nest: a procedure that sends a
    // message through a second system gets its own system back when that call returns.
    explicit Dispatching(WindowSystem* ws) : saved_(t_dispatching) { t_dispatching = ws; }
    ~Dispatching() { t_dispatching = saved_; }
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

private:
    WindowSystem* saved_;
};

}  // namespace

// WindowSystem::d is still unset while this constructor runs, so the members may store the
// WindowSystem pointer but cannot work through it until construction is over.
struct WindowSystem::Impl {
    WindowSystem* self;
    // Declared before handles, messages and server, which are built from this member after the
    // constructor's argument has been moved into it.
    std::string folder;
    HandleAllocator handles;
    WindowTable windows;
    MessageRegistry messages;
    // A tick is sent as a message, so it reaches the procedure the window has at that moment, not
    // the one it had when the timer was set.
    TimerTable timers;
    IpcServer server;
    std::unique_ptr<Shell> shell;
    int lastError = 0;  // of createWindow

    // An empty folder: this process alone, with no socket.
    Impl(WindowSystem* ws, std::string runtimeFolder)
        : self(ws),
          folder(std::move(runtimeFolder)),
          handles(folder),
          messages(folder),
          timers([ws](HWND h, std::uintptr_t id) { ws->sendMessage(h, WM_TIMER, WPARAM(id), 0); }),
          server(folder.empty() ? std::string() : socketPathFor(folder, getpid()),
                 [this](const Request& r) { return incoming(r); }),
          shell(std::make_unique<Shell>(*ws)) {}

    // Tells whose handle it is, not whether the window still exists; callers look it up in windows
    // as well.
    bool isLocal(HWND h) const { return handles.ownsHandle(h); }

    LRESULT incoming(const Request& r) {
        if (!windows.find(r.hwnd))
            return 0;  // not ours (any more): the owner answers only for its own windows
        // Any other kind is handled as set-text below, so a new request kind needs its own branch
        // before that line.
        if (r.kind == RequestKind::IsWindow) return 1;
        return self->sendMessage(r.hwnd, WM_SETTEXT, 0, LPARAM(r.text.c_str()));
    }

    // Asks the process owning a foreign handle; nullopt when it is gone or does not answer.
    std::optional<LRESULT> ask(const Request& r, int timeoutMs) {
        pid_t owner = handles.ownerOf(r.hwnd);
        // An owner of 0 means no process is known for the handle. Handles of this process are
        // answered from the window table, not through its own socket.
        if (owner == 0 || owner == getpid()) return std::nullopt;
        ExpectedPeer peer{owner, geteuid()};
        // The callback serves this process's incoming requests during the wait, so window
        // procedures may run, and windows may vanish, before ask returns.
        return ipcRequest(socketPathFor(folder, owner), peer, r, timeoutMs, server.fd(),
                          [this] { server.process(); });
    }

    LRESULT defaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        Window* w = windows.find(hwnd);
        if (!w) return 0;
        switch (msg) {
            case WM_SETTEXT: {
                std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
                // Setting the same text again succeeds without calling the handler, which also
                // ends the recursion when a handler sets the text it has just been told about.
                if (text == w->text) return 1;
                w->text = std::move(text);
                // A copy: the handler may replace itself or destroy the window.
                if (auto handler = w->textChanged) handler(hwnd);
                // The handler may have destroyed the window, so w must not be read after the call.
                return 1;
            }
            case WM_GETTEXT: {
                if (wParam <= 0 || !lParam) return 0;
                // One byte is kept for the terminator: with the text "hello" and a wParam of 4, n
                // is 3, the buffer receives "hel" and a NUL, and 3 is returned.
                auto n = std::min<std::size_t>(w->text.size(), std::size_t(wParam) - 1);
                auto* buffer = reinterpret_cast<char*>(lParam);
                std::memcpy(buffer, w->text.data(), n);
                buffer[n] = '\0';
                return LRESULT(n);
            }
            case WM_GETTEXTLENGTH:
                // The terminator is not counted, so a caller needs a buffer one byte larger to get
                // the whole text with WM_GETTEXT.
                return LRESULT(w->text.size());
            default:
                return 0;
        }
    }

    void destroyTree(HWND hwnd) {
        Window* w = windows.find(hwnd);
        if (!w || w->destroying) return;
        // Set before the first message goes out, so a destroyWindow on the same window from inside
        // its WM_DESTROY returns false instead of starting over.
        w->destroying = true;
        // As on Windows: the window hears WM_DESTROY before its children do, and is still a
        // window while it handles it.
        self->sendMessage(hwnd, WM_DESTROY, 0, 0);
        // Then each child, including children created meanwhile. A child whose own destruction
        // is further up the call stack is only forgotten below.
        for (;;) {
            // Looked up afresh each round, because a procedure may have removed this window. If
            // the WM_DESTROY handler of B destroys its parent A, the run for A skips B as already
            // destroying and then forgets both, so B has no record when its own run resumes here.
            w = windows.find(hwnd);
            if (!w) return;
            // The search restarts from the front each time, since destroying one child can add or
            // remove others. It relies on each listed child having a record.
            auto it = std::find_if(w->children.begin(), w->children.end(),
                                   [this](HWND c) { return !windows.find(c)->destroying; });
            if (it == w->children.end()) break;
            destroyTree(*it);
        }
        forget(hwnd);
    }

    // Drops the records from the leaves up and sends no message; destroyTree has done the sending
    // by then.
    void forget(HWND hwnd) {
        // A copy, because remove() erases each child from the very list that childrenOf refers to.
        std::vector<HWND> children = windows.childrenOf(hwnd);
        for (HWND child : children) forget(child);
        timers.killAll(hwnd);
        windows.remove(hwnd);
        // The destructor's reset() nulls this pointer before it deletes the Shell, so a window
        // forgotten during that deletion is not reported to a half-destroyed object.
        if (shell) shell->windowGone(hwnd);
    }
};

namespace {

// A WNDPROC is a plain function pointer and carries no object, so the system comes from the
// dispatch in progress, or from current() when the procedure is called directly.
LRESULT tooltipClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* ws = t_dispatching ? t_dispatching : WindowSystem::current();
    return ws ? ws->shell().tooltipMessage(hwnd, msg, wParam, lParam) : 0;
}

WNDPROC classProcedure(const std::string& className) {
    return equalsNoCase(className, TOOLTIPS_CLASS) ? &tooltipClassProc : &WindowSystem::defWindowProc;
}

}  // namespace

WindowSystem::WindowSystem(std::string runtimeFolder) {
    // Impl gets the prepared path, not the argument: an empty argument means the default folder
    // here, while an empty folder in Impl means a system without a socket.
    std::string folder = prepareRuntimeFolder(runtimeFolder);
    // Sockets of players that were killed; the files they left are never reused.
    removeStaleSockets(folder);
    d = std::make_unique<Impl>(this, std::move(folder));
}

WindowSystem::WindowSystem(LocalOnly) : d(std::make_unique<Impl>(this, std::string())) {}

std::unique_ptr<WindowSystem> WindowSystem::openOrAlone(std::string& refusal) {
    refusal.clear();
    try {
        return std::make_unique<WindowSystem>();
    } catch (const std::exception& error) {
        // Any std::exception from the set-up leads to the local system, not just a refused folder.
        refusal = error.what();
    }
    return std::make_unique<WindowSystem>(LocalOnly{});
}

bool WindowSystem::shared() const { return !d->folder.empty(); }

WindowSystem::~WindowSystem() {
    // A failed exchange overwrites its first argument, hence the local copy. g_current is cleared
    // only if it still names this object, so another instance made current stays so.
    WindowSystem* self = this;
    g_current.compare_exchange_strong(self, nullptr);
    d->shell.reset();  // while the windows it refers to are still known
}

const std::string& WindowSystem::runtimeFolder() const { return d->folder; }

// ------------------------------------------------------------------------------------ windows

HWND WindowSystem::createWindow(const std::string& className, HWND parent, std::uint32_t style,
                                WNDPROC proc) {
    // A parent must be a live window of this process.
    if (parent != 0 && !d->windows.find(parent)) {
        // The local table has just missed this handle, so isWindow can be true only for a window
        // of another process. Asking that process may take until the timeout.
        d->lastError = isWindow(parent) ? EPERM : EINVAL;
        return 0;
    }
    HWND hwnd = d->handles.allocate();
    if (hwnd == 0) {
        d->lastError = ENOMEM;
        return 0;
    }
    d->lastError = 0;
    d->windows.add(hwnd, className, parent, style, proc ? proc : classProcedure(className));
    return hwnd;
}

int WindowSystem::lastError() const { return d->lastError; }

bool WindowSystem::destroyWindow(HWND hwnd) {
    Window* w = d->windows.find(hwnd);
    if (!w || w->destroying) return false;
    d->destroyTree(hwnd);
    return true;
}

bool WindowSystem::isWindow(HWND hwnd) const {
    if (hwnd <= 0) return false;
    // A handle of this process is settled by the table alone, so a destroyed local window costs no
    // request.
    if (d->isLocal(hwnd)) return d->windows.find(hwnd) != nullptr;
    // Incoming requests are served during this wait, so procedures may run inside this const
    // query. No answer in time counts as no window.
    auto answer = d->ask(Request{RequestKind::IsWindow, hwnd, {}}, kIsWindowTimeoutMs);
    return answer && *answer == 1;
}

std::int32_t WindowSystem::windowProcessId(HWND hwnd) const {
    if (d->isLocal(hwnd)) return d->windows.find(hwnd) ? std::int32_t(getpid()) : 0;
    pid_t owner = d->handles.ownerOf(hwnd);
    // The recorded owner may have exited or destroyed the window, so it is asked before its pid is
    // returned.
    return owner != 0 && isWindow(hwnd) ? std::int32_t(owner) : 0;
}

std::string WindowSystem::className(HWND hwnd) const {
    const Window* w = d->windows.find(hwnd);
    return w ? w->className : std::string();
}

HWND WindowSystem::parent(HWND hwnd) const {
    const Window* w = d->windows.find(hwnd);
    return w ? w->parent : 0;
}

HWND WindowSystem::firstChild(HWND hwnd) const {
    if (hwnd != 0 && !d->windows.find(hwnd)) return 0;
    const auto& children = d->windows.childrenOf(hwnd);
    return children.empty() ? 0 : children.front();
}

HWND WindowSystem::nextSibling(HWND hwnd) const { return d->windows.nextSibling(hwnd); }

HWND WindowSystem::findWindow(const std::string& className) const {
    return d->windows.findTopLevel(className);
}

std::uint32_t WindowSystem::style(HWND hwnd) const {
    const Window* w = d->windows.find(hwnd);
    return w ? w->style : 0;
}

void WindowSystem::setStyle(HWND hwnd, std::uint32_t style) {
    if (Window* w = d->windows.find(hwnd)) w->style = style;
}

std::string WindowSystem::windowText(HWND hwnd) const {
    const Window* w = d->windows.find(hwnd);
    return w ? w->text : std::string();
}

void WindowSystem::setTextChangedHandler(HWND hwnd, std::function<void(HWND)> handler) {
    if (Window* w = d->windows.find(hwnd)) w->textChanged = std::move(handler);
}

Shell& WindowSystem::shell() { return *d->shell; }

// ----------------------------------------------------------------------------------- geometry

bool WindowSystem::getWindowRect(HWND hwnd, RECT& rect) const {
    const Window* w = d->windows.find(hwnd);
    if (!w) return false;
    rect = w->rect;
    return true;
}

bool WindowSystem::getClientRect(HWND hwnd, RECT& rect) const {
    const Window* w = d->windows.find(hwnd);
    if (!w) return false;
    // A window at (10, 20, 110, 70) gives (0, 0, 100, 50).
    rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return true;
}

bool WindowSystem::setWindowRect(HWND hwnd, const RECT& rect) {
    Window* w = d->windows.find(hwnd);
    if (!w) return false;
    w->rect = rect;
    return true;
}

bool WindowSystem::setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = d->windows.find(hwnd);
    if (!w) return false;
    if (insertAfter == HWND_TOPMOST) w->topmost = true;
    if (!(flags & SWP_NOMOVE)) {
        // The far edges shift by the same distance and must do so before left and top are
        // overwritten. Moving (10, 20, 110, 70) to x 30, y 20 adds 20 to right and gives (30, 20,
        // 130, 70).
        w->rect.right += x - w->rect.left;
        w->rect.bottom += y - w->rect.top;
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the left and top set above, so a call that also moves ends at the new
        // position plus the size: x 30 with cx 50 gives a right of 80.
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
    }
    return true;
}

bool WindowSystem::isTopmost(HWND hwnd) const {
    const Window* w = d->windows.find(hwnd);
    return w && w->topmost;
}

// --------------------------------------------------------------------------------- properties

bool WindowSystem::setProp(HWND hwnd, const std::string& name, std::intptr_t value) {
    Window* w = d->windows.find(hwnd);
    if (!w || name.empty()) return false;
    // Setting "FOO" after "Foo" overwrites the value and keeps the first spelling as the key.
    w->props[name] = value;
    return true;
}

std::intptr_t WindowSystem::getProp(HWND hwnd, const std::string& name) const {
    const Window* w = d->windows.find(hwnd);
    if (!w) return 0;
    auto it = w->props.find(name);
    // A stored 0 and a missing property look the same to the caller.
    return it == w->props.end() ? 0 : it->second;
}

std::intptr_t WindowSystem::removeProp(HWND hwnd, const std::string& name) {
    Window* w = d->windows.find(hwnd);
    if (!w) return 0;
    auto it = w->props.find(name);
    if (it == w->props.end()) return 0;
    auto value = it->second;
    w->props.erase(it);
    return value;
}

// --------------------------------------------------------------------------------- procedures

WNDPROC WindowSystem::setWindowProc(HWND hwnd, WNDPROC proc) {
    Window* w = d->windows.find(hwnd);
    // Null is refused here and replaced by a default in createWindow, so each window keeps a
    // procedure to call.
    if (!w || !proc) return nullptr;
    return std::exchange(w->proc, proc);
}

WNDPROC WindowSystem::windowProc(HWND hwnd) const {
    const Window* w = d->windows.find(hwnd);
    return w ? w->proc : nullptr;
}

LRESULT WindowSystem::callWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    Dispatching scope(this);
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT WindowSystem::defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* ws = t_dispatching ? t_dispatching : current();
    return ws ? ws->d->defaultProc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT WindowSystem::sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The procedure pointer is passed by value and w is not used afterwards, since the procedure
    // may replace itself or destroy the window.
    if (const Window* w = d->windows.find(hwnd)) return callWindowProc(w->proc, hwnd, msg, wParam, lParam);
    // Other messages are not forwarded: WM_GETTEXT, for one, carries a buffer pointer that means
    // nothing in another process.
    if (msg == WM_SETTEXT && hwnd > 0 && !d->isLocal(hwnd))
        return sendSetText(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
    return 0;
}

LRESULT WindowSystem::sendSetText(HWND hwnd, const std::string& text, int timeoutMs) {
    if (hwnd <= 0) return 0;
    // This cannot loop, because sendMessage calls back here only for handles that are not local.
    // The timeout does not apply to a local procedure.
    if (d->isLocal(hwnd)) return sendMessage(hwnd, WM_SETTEXT, 0, LPARAM(text.c_str()));
    // No answer and an answer of 0 both come back as 0.
    return d->ask(Request{RequestKind::SetText, hwnd, text}, timeoutMs).value_or(0);
}

// ------------------------------------------------------------------------------------- timers

std::uintptr_t WindowSystem::setTimer(HWND hwnd, std::uintptr_t id, unsigned periodMs) {
    if (!d->windows.find(hwnd) || !d->timers.set(hwnd, id, periodMs)) return 0;
    // Only the return value changes for id 0, so that it does not read as failure. The timer stays
    // stored under 0, which is what killTimer and WM_TIMER use.
    return id != 0 ? id : 1;
}

bool WindowSystem::killTimer(HWND hwnd, std::uintptr_t id) { return d->timers.kill(hwnd, id); }

void WindowSystem::setTimerDriver(TimerDriver* driver) { d->timers.setDriver(driver); }

// ------------------------------------------------------------------------- messages and ipc

UINT WindowSystem::registerWindowMessage(const std::string& name) { return d->messages.registerName(name); }

int WindowSystem::incomingFd() const { return d->server.fd(); }

void WindowSystem::processIncoming() { d->server.process(); }

WindowSystem* WindowSystem::current() { return g_current.load(); }

// Takes no ownership. With null, defWindowProc returns 0 when called outside a dispatch.
void WindowSystem::setCurrent(WindowSystem* ws) { g_current.store(ws); }

}  // namespace korvel::winsys
