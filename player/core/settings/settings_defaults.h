#pragma once

#include <string>

#include "player/core/settings/settings.h"

namespace korvel::core {

// What the defaults depend on: the user's folders and the screen. The caller fills it from the
// desktop (XDG folders, the primary screen's logical DPI and size).
struct SettingsDefaults {
    std::string desktopFolder;     // XDG desktop folder; where the open dialog starts
    std::string picturesFolder;    // XDG pictures folder; snapshots go below it
    double twipsPerPixelX = 15.0;  // 1440 / logical DPI
    double twipsPerPixelY = 15.0;
    int screenWidthPixels = 0;
    int screenHeightPixels = 0;
};

// Every field set to its default from the field table.
Settings DefaultSettings(const SettingsDefaults& defaults);

}  // namespace korvel::core
