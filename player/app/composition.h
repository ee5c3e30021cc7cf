#pragma once
// The player put together: the window, its menus and list, the ports, the core, the options
// dialog, MPRIS and the tray, wired to each other and run until the window closes.

#include <string>

namespace korvel::app {

// Runs the player on the QApplication that exists; argumentsText is the command line as the
// start-up sequence reads it. Returns the process's exit code.
int RunPlayer(const std::string& argumentsText);

}  // namespace korvel::app
