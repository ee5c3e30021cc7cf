/*
 * Lets several clients listen to chosen messages of one window while its window procedure is
 * replaced only once. AttachMessage records a client in properties of the window and installs
 * dispatcher with the first registration; DetachMessage takes the client out and puts the previous
 * procedure back with the last. In between, dispatcher looks up the message's clients, calls them
 * newest first and runs the previous procedure before, after or not at all, as a client's response
 * says. The registrations live in the window's properties, reached through a replaceable
 * WindowPort.
 */
#include "trayctl/subclass/msubclass.h"

#include <unistd.h>

#include <utility>

#include "trayctl/com/object.h"

namespace quillon {

using korvel::winsys::WindowSystem;
using korvel::winsys::WM_DESTROY;

namespace {

// The engine's per-thread module state.
thread_local UINT t_currentMessage = 0;
// Holds the outcome of the latest writeProp only, so it must be tested before the next write.
thread_local bool t_propertyWritten = true;

// Forwards to the calling thread's current window system. Without one the queries answer false, 0
// or null, so AttachMessage ends with the invalid window error.
class WinsysPort final : public WindowPort {
public:
    bool isWindow(HWND hwnd) override {
        WindowSystem* ws = WindowSystem::current();
        return ws && ws->isWindow(hwnd);
    }
    std::int32_t processId(HWND hwnd) override {
        WindowSystem* ws = WindowSystem::current();
        return ws ? ws->windowProcessId(hwnd) : 0;
    }
    bool setProp(HWND hwnd, const std::string& name, std::intptr_t value) override {
        WindowSystem* ws = WindowSystem::current();
        return ws && ws->setProp(hwnd, name, value);
    }
    std::intptr_t getProp(HWND hwnd, const std::string& name) override {
        WindowSystem* ws = WindowSystem::current();
        return ws ? ws->getProp(hwnd, name) : 0;
    }
    std::intptr_t removeProp(HWND hwnd, const std::string& name) override {
        WindowSystem* ws = WindowSystem::current();
        return ws ? ws->removeProp(hwnd, name) : 0;
    }
    WNDPROC setWindowProc(HWND hwnd, WNDPROC proc) override {
        WindowSystem* ws = WindowSystem::current();
        return ws ? ws->setWindowProc(hwnd, proc) : nullptr;
    }
    LRESULT callWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        WindowSystem* ws = WindowSystem::current();
        if (ws) return ws->callWindowProc(proc, hwnd, msg, wParam, lParam);
        // Without a window system the procedure is called directly.
        return proc ? proc(hwnd, msg, wParam, lParam) : 0;
    }
};

// Null selects the default port. Unlike the state above, this pointer is shared by all threads.
WindowPort* g_port = nullptr;

WindowPort& port() { return g_port ? *g_port : defaultWindowPort(); }

// Numbers are cut to signed 32 bits, so 0xFFFFFFFF reads "-1". Writers and readers build their
// names through here and so agree.
std::string dec(std::int64_t n) { return std::to_string(std::int32_t(n)); }

// Every write records its success in the per-thread flag; 0 removes the property.
void writeProp(HWND hwnd, const std::string& name, std::intptr_t value) {
    t_propertyWritten = true;
    t_propertyWritten = port().setProp(hwnd, name, value);
    // The flag tells of the setProp above, not of this removal.
    if (value == 0) port().removeProp(hwnd, name);
}

// The pointer is stored as a plain number without taking a reference, so a client has to detach
// before it is destroyed.
std::intptr_t address(ISubclass* client) { return reinterpret_cast<std::intptr_t>(client); }

}  // namespace

[[noreturn]] void raiseEngine(int code) {
    throw ComError{objectError(code), kSubclassErrorSource, subclassErrorText(code)};
}

std::string subclassErrorText(int code) {
    switch (code) {
        case kErrCantSubclass: return "Can't subclass window";
        case kErrAlreadyHandled: return "Message already handled by another class";
        case kErrInvalidWindow: return "Invalid window";
        case kErrCantModifyExternal: return "Can't modify external window";
        default: return {};
    }
}

WindowPort& defaultWindowPort() {
    static WinsysPort instance;
    return instance;
}

// Returns the replaced port, so a caller can put it back later; ownership stays with the caller.
WindowPort* setWindowPort(WindowPort* p) { return std::exchange(g_port, p); }

namespace MSubclass {

// For window 1234 and message 512 the names are "1234" (previous procedure), "C1234"
// (registrations of the window), "1234#512C" (clients of the message) and "1234#512#1" (first
// client).
std::string previousProcName(HWND hwnd) { return dec(hwnd); }
std::string windowCountName(HWND hwnd) { return "C" + dec(hwnd); }
std::string messageCountName(HWND hwnd, UINT msg) { return dec(hwnd) + "#" + dec(msg) + "C"; }
std::string clientSlotName(HWND hwnd, UINT msg, std::int32_t index) {
    return dec(hwnd) + "#" + dec(msg) + "#" + dec(index);
}

bool IsWindowLocal(HWND hwnd) { return port().processId(hwnd) == std::int32_t(getpid()); }

bool InIDE() { return false; }

// Keeps the last dispatched message after the dispatch has ended, as nothing resets it.
UINT CurrentMessage() { return t_currentMessage; }

// Writes the message's count, the client's slot, the previous procedure and the window's count in
// that order. A step that fails undoes the earlier ones before raising.
void AttachMessage(ISubclass* client, HWND hwnd, UINT msg) {
    WindowPort& p = port();
    if (!p.isWindow(hwnd)) raiseEngine(kErrInvalidWindow);
    if (!IsWindowLocal(hwnd)) raiseEngine(kErrCantModifyExternal);
    if (!client) raiseRuntime(5);

    const std::string countName = messageCountName(hwnd, msg);
    // Clients fill slots 1 to n without gaps, and one client may hold only one slot per message.
    const auto n = std::int32_t(p.getProp(hwnd, countName));
    for (std::int32_t i = 1; i <= n; ++i)
        if (p.getProp(hwnd, clientSlotName(hwnd, msg, i)) == address(client)) raiseEngine(kErrAlreadyHandled);

    writeProp(hwnd, countName, n + 1);
    if (!t_propertyWritten) raiseRuntime(5);

    const std::string slot = clientSlotName(hwnd, msg, n + 1);
    writeProp(hwnd, slot, address(client));
    if (!t_propertyWritten) {
        writeProp(hwnd, countName, n);
        raiseRuntime(5);
    }

    const std::string windowCount = windowCountName(hwnd);
    const std::string previous = previousProcName(hwnd);
    // Counts registrations over all messages of the window; 0 means that dispatcher isn't
    // installed yet.
    const std::intptr_t registrations = p.getProp(hwnd, windowCount);
    if (registrations == 0) {
        WNDPROC old = p.setWindowProc(hwnd, &dispatcher);
        if (!old) {
            writeProp(hwnd, slot, 0);
            writeProp(hwnd, countName, n);
            raiseEngine(kErrCantSubclass);
        }
        writeProp(hwnd, previous, reinterpret_cast<std::intptr_t>(old));
        if (!t_propertyWritten) {
            p.setWindowProc(hwnd, old);
            writeProp(hwnd, slot, 0);
            writeProp(hwnd, countName, n);
            raiseRuntime(5);
        }
    }

    writeProp(hwnd, windowCount, registrations + 1);
    if (!t_propertyWritten) {
        writeProp(hwnd, slot, 0);
        writeProp(hwnd, countName, n);
        // Only a first registration has just installed dispatcher. With others present it has to
        // stay, as they still depend on it.
        if (p.getProp(hwnd, windowCount) == 0) {
            if (auto old = reinterpret_cast<WNDPROC>(p.getProp(hwnd, previous))) {
                p.setWindowProc(hwnd, old);
                p.removeProp(hwnd, previous);
            }
        }
        raiseRuntime(5);
    }
}

// Does nothing for an invalid or external window or a client that isn't registered, so detaching
// twice does no harm.
void DetachMessage(ISubclass* client, HWND hwnd, UINT msg) {
    WindowPort& p = port();
    if (!p.isWindow(hwnd) || !IsWindowLocal(hwnd)) return;

    const std::string countName = messageCountName(hwnd, msg);
    const auto n = std::int32_t(p.getProp(hwnd, countName));
    if (n < 1) return;
    std::int32_t k = 0;
    for (std::int32_t i = 1; i <= n && k == 0; ++i)
        if (p.getProp(hwnd, clientSlotName(hwnd, msg, i)) == address(client)) k = i;
    if (k == 0) return;

    // Moves later clients down one slot to keep the numbering free of gaps and the order intact.
    // With n = 3 and k = 1, slot 2 goes to 1 and 3 to 2; then slot 3 is removed and the count
    // becomes 2.
    for (std::int32_t j = k; j < n; ++j)
        writeProp(hwnd, clientSlotName(hwnd, msg, j), p.getProp(hwnd, clientSlotName(hwnd, msg, j + 1)));
    writeProp(hwnd, clientSlotName(hwnd, msg, n), 0);
    writeProp(hwnd, countName, n - 1);

    const std::string windowCount = windowCountName(hwnd);
    const std::intptr_t registrations = p.getProp(hwnd, windowCount);
    // This is the window's last registration, so the previous procedure returns; the write of 0
    // below then removes the count as well.
    if (registrations == 1) {
        const std::string previous = previousProcName(hwnd);
        if (auto old = reinterpret_cast<WNDPROC>(p.getProp(hwnd, previous))) p.setWindowProc(hwnd, old);
        p.removeProp(hwnd, previous);
    }
    writeProp(hwnd, windowCount, registrations - 1);
}

LRESULT CallOldWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(port().getProp(hwnd, previousProcName(hwnd)));
    if (!old) return 0;
    return port().callWindowProc(old, hwnd, msg, wParam, lParam);
}

LRESULT dispatcher(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowPort& p = port();
    // Read before any client runs: a client may detach during its call and so remove the property,
    // while this copy is still needed.
    auto old = reinterpret_cast<WNDPROC>(p.getProp(hwnd, previousProcName(hwnd)));
    if (!old) return 0;

    const auto n = std::int32_t(p.getProp(hwnd, messageCountName(hwnd, msg)));
    if (n < 1) {
        if (msg == WM_DESTROY && p.getProp(hwnd, windowCountName(hwnd)) > 0) {
            // Nobody listens for the end of this window: let go of it before it goes.
            p.setWindowProc(hwnd, old);
            p.removeProp(hwnd, previousProcName(hwnd));
            p.removeProp(hwnd, windowCountName(hwnd));
        }
        return p.callWindowProc(old, hwnd, msg, wParam, lParam);
    }

    LRESULT pending = 0;
    bool oldCalled = false;
    Ref<ISubclass> last;
    // The most recently registered client first.
    for (std::int32_t i = n; i >= 1; --i) {
        auto* client = reinterpret_cast<ISubclass*>(p.getProp(hwnd, clientSlotName(hwnd, msg, i)));
        // A slot may have been emptied by a client that detached during this loop.
        if (!client) continue;
        // Keeps the client alive through its own call, even if the call drops the last other
        // reference.
        Ref<ISubclass> held(client, true);
        last = held;
        t_currentMessage = msg;
        try {
            // Only the client in slot 1, called last, can ask for the previous procedure to run
            // first. With three clients the order is 3, 2, previous procedure, 1.
            if (i == 1) {
                std::int32_t response = mrConsume;
                client->get_MsgResponse(&response);
                if (response == mrPreProcess && !oldCalled) {
                    p.callWindowProc(old, hwnd, msg, wParam, lParam);
                    oldCalled = true;
                }
            }
            LRESULT result = 0;
            client->WindowProc(hwnd, msg, wParam, lParam, &result);
            // Each client's result replaces the one before, so the oldest client's stands.
            pending = result;
        } catch (...) {
            // A window procedure has nobody to raise to.
        }
    }
    // The response is asked for again after the calls, so the client may settle it while handling
    // the message. With mrPostProcess the previous procedure's result replaces the clients', and
    // oldCalled keeps it from running twice.
    if (last) {
        try {
            std::int32_t response = mrConsume;
            last->get_MsgResponse(&response);
            if (response == mrPostProcess && !oldCalled) pending = p.callWindowProc(old, hwnd, msg, wParam, lParam);
        } catch (...) {
        }
    }
    return pending;
}

}  // namespace MSubclass

}  // namespace quillon
