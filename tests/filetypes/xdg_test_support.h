#pragma once
// Points HOME and every XDG folder of this test process at a private temporary folder before
// anything else runs (static initialisation), so that neither the code under test nor the
// desktop tools it or the tests start can reach the real user's settings.

#include "platform/system/process_runner.h"

#include <stdlib.h>

#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel::filetypes::testing {

inline const std::filesystem::path& ProcessHome() {
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-xdg-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path path = pattern;
        std::filesystem::create_directories(path / "home");
        ::setenv("HOME", (path / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (path / "home/.cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (path / "runtime").c_str(), 1);
        std::filesystem::create_directories(path / "runtime");
        std::filesystem::permissions(path / "runtime", std::filesystem::perms::owner_all);
        // The desktop tools pick a desktop's own way by these; the generic way reads the files.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "XDG_SESSION_DESKTOP", "DISPLAY", "WAYLAND_DISPLAY"})
            ::unsetenv(name);
        // A copy outside this static: the handler runs after the static itself is gone.
        static char removeAtExit[4096];
        std::snprintf(removeAtExit, sizeof removeAtExit, "%s", path.c_str());
        std::atexit([] {
            std::error_code ignored;
            if (removeAtExit[0] == '/') std::filesystem::remove_all(removeAtExit, ignored);
        });
        return path;
    }();
    return root;
}

// Runs before main.
inline const bool kProcessHomeReady = !ProcessHome().empty();

// Sets XDG_CONFIG_HOME and XDG_DATA_HOME to fresh folders below the process's home.
inline void UseFreshXdgFolders(const std::string& name) {
    const auto base = ProcessHome() / "home" / name;
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "config");
    std::filesystem::create_directories(base / "data");
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
}

// The output of a program (found on PATH) without its last line break; "<missing>" when absent.
inline std::string RunTool(const std::vector<std::string>& arguments) {
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(arguments.front()));
    if (program.isEmpty()) return "<missing>";
    sys::ProcessRequest request;
    request.argv = arguments;
    request.argv.front() = program.toStdString();
    request.captureOutput = true;
    request.timeoutMs = 30000;
    std::string output;
    request.onOutput = [&](std::string_view chunk) { output += chunk; };
    (void)sys::RunProcess(request);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

}  // namespace korvel::filetypes::testing
