// A plug-in built as the player would load one: a shared library of its own that reaches the
// host's windows through winsys only. It subclasses a host window and records what it hears.

#include "platform/winsys/winsys.h"
#include "tests/winsys/plugin_api.h"

using namespace korvel::winsys;
using winsys_test::Attach;
using winsys_test::Heard;

namespace {

// The window's property holding the replaced procedure; it also marks the window as taken.
constexpr char kPrevious[] = "KorvelTestPlugin.previous";

WindowSystem* g_system = nullptr;
HWND g_window = 0;
std::vector<Heard> g_heard;

void unhook(HWND h) {
    auto previous = reinterpret_cast<WNDPROC>(g_system->removeProp(h, kPrevious));
    if (previous) g_system->setWindowProc(h, previous);
    g_window = 0;
}

LRESULT procedure(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(g_system->getProp(h, kPrevious));
    LRESULT result = g_system->callWindowProc(previous, h, msg, wParam, lParam);
    g_heard.push_back({msg, wParam, WindowSystem::defWindowProc(h, WM_GETTEXTLENGTH, 0, 0)});
    if (msg == WM_DESTROY) unhook(h);
    return result;
}

Attach attach(const char* className) {
    if (g_window) return Attach::AlreadyAttached;
    WindowSystem* ws = WindowSystem::current();
    if (!ws) return Attach::NoWindowSystem;
    HWND h = ws->findWindow(className);
    if (!h) return Attach::NoSuchWindow;
    if (ws->getProp(h, kPrevious)) return Attach::AlreadyAttached;  // another copy of us
    g_system = ws;
    g_window = h;
    g_heard.clear();
    ws->setProp(h, kPrevious, reinterpret_cast<std::intptr_t>(ws->setWindowProc(h, &procedure)));
    return Attach::Attached;
}

void detach() {
    if (g_window && g_system->windowProc(g_window) == &procedure) unhook(g_window);
}

WindowSystem* system() { return g_system; }
const std::vector<Heard>& heard() { return g_heard; }

const winsys_test::PluginApi kApi{&attach, &detach, &system, &procedure, &heard};

}  // namespace

extern "C" __attribute__((visibility("default"))) const winsys_test::PluginApi* korvel_test_plugin() {
    return &kApi;
}
