#pragma once
// mTray: where an icon sits in the notification area. The tray icon object gives its icon a
// unique tip (the marker); the locator reads the tools of the notification area's tooltip
// window out of the shell's process, finds the tool whose text is the marker and turns its
// rectangle into screen coordinates with the toolbar's rectangle.

#include <string>
#include <vector>

#include "platform/winsys/shell.h"
#include "platform/winsys/winsys.h"

namespace quillon {

struct TrayTool {
    std::string text;
    korvel::winsys::TOOLINFOA tool{};
};

namespace mTray {

// "wAnTeD tRaY iCoN " and the module instance handle in decimal.
std::string LocatorMarker();

korvel::winsys::HWND FindTrayToolbar();
// Rebuilds this thread's tool list (one empty entry when nothing is found).
void ReadTrayTooltipTools();
const std::vector<TrayTool>& TrayTools();
// The marked icon's screen rectangle, all 0 when it is not found; error 6 on overflow.
korvel::winsys::RECT LocateMarkedIcon();

}  // namespace mTray

}  // namespace quillon
