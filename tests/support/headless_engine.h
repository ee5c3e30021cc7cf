#pragma once
// A process that runs libVLC in tests: its home and base folders in the test's folder, no display
// or sound server to find, and the engine's dummy outputs.

#include <cstdlib>
#include <filesystem>

namespace korvel::test {

inline void UseHeadlessEngine(const std::filesystem::path& folder) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, folder.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("PULSE_SERVER");
    setenv("KORVEL_ENGINE_DUMMY", "1", 1);
}

}  // namespace korvel::test
