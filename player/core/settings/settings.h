#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel::core {

inline constexpr std::size_t kAssociationFlagCount = 24;  // one per file type, in the file-type table's order

// The player's options: the 46 lines of "Config.cfg", named as the file's documentation names
// them. Flags are 16-bit: 0 off, anything else on. Window geometry is in twips (1/1440 inch).
// Members start at zero on purpose: the real defaults live in the field table
// (settings_fields.h) and come from DefaultSettings().
struct Settings {
    std::string Language;
    std::string DefaultFolder;
    std::int32_t PlayMode = 0;    // 0 normal, 1 continuous, 2 shuffle
    std::int32_t RepeatMode = 0;  // 0 none, 1 single, 2 all
    std::int16_t AlwaysOnTop = 0;
    std::int16_t TitleDisplay = 0;  // 0 file name, 1 full path, 2 no file name
    std::int16_t KeepHistory = 0;   // stored and shown only; history is always recorded
    std::int16_t LaunchFiles = 0;   // a file from the desktop plays in full screen
    std::int16_t RememberLastPos = 0;
    std::int16_t RememberLastSize = 0;
    std::int16_t UseNewInstance = 0;  // 0 hand files to the running player, 1 a player per file
    std::int16_t DisableScreenSaver = 0;
    std::int16_t ShowIn = 0;  // show the tray icon
    std::string SnapshotFolder;
    std::string SnapshotPrefix;
    std::int16_t SnapshotPreview = 0;
    std::int16_t SnapshotFormat = 0;  // stored only
    std::array<std::int16_t, kAssociationFlagCount> AssociationFlags{};
    std::int32_t WindowLeft = 0;
    std::int32_t WindowTop = 0;
    std::int32_t WindowWidth = 0;
    std::int32_t WindowHeight = 0;
    std::int32_t PlaylistPosition = 0;  // 0 left, 1 right, 2 top, 3 bottom, 4 fill

    bool operator==(const Settings&) const = default;
};

}  // namespace korvel::core
