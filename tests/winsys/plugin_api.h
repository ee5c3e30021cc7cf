#pragma once
// What the test plug-in (subclass_plugin.cpp, a shared library loaded with dlopen) offers its
// host: one C entry point, korvel_test_plugin, giving this table.

#include <vector>

#include "platform/winsys/winsys.h"

namespace winsys_test {

enum class Attach { Attached, NoWindowSystem, NoSuchWindow, AlreadyAttached };

// One message as the plug-in's procedure saw it, after the previous procedure handled it.
struct Heard {
    korvel::winsys::UINT msg;
    korvel::winsys::WPARAM wParam;
    // The window's text length as the default procedure tells it from inside the plug-in: it
    // finds the window only through the window system dispatching the message.
    korvel::winsys::LRESULT textLength;
    bool operator==(const Heard&) const = default;
};

struct PluginApi {
    // Subclasses the host's top-level window of that class (WindowSystem::current()), calling
    // the previous procedure for every message. A window holds at most one subclass of this
    // plug-in, whichever copy of it asks: the mark is a property of the window.
    Attach (*attach)(const char* className);
    void (*detach)();  // puts the previous procedure back
    korvel::winsys::WindowSystem* (*system)();  // what the plug-in took for the current system
    korvel::winsys::WNDPROC procedure;
    const std::vector<Heard>& (*heard)();  // since the last attach
};

inline constexpr char kPluginEntry[] = "korvel_test_plugin";
using PluginEntry = const PluginApi*();

}  // namespace winsys_test
