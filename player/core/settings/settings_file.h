#pragma once

#include <filesystem>
#include <optional>

#include "platform/system/atomic_file.h"
#include "player/core/settings/settings.h"
#include "player/core/settings/settings_defaults.h"

namespace korvel::core {

// The record read from the settings file at `file`; nullopt when it is missing, not a regular
// file, unreadable or not a valid settings file (see ParseSettings). Reads no further than the
// 46 fields need, so a huge file costs no more than a small one.
std::optional<Settings> ReadSettingsFile(const std::filesystem::path& file);

enum class SettingsOrigin { Loaded, Rebuilt };

struct LoadedSettings {
    Settings settings;
    SettingsOrigin origin = SettingsOrigin::Loaded;
    // Set when the file had to be rebuilt and the defaults could not be written; the defaults
    // still hold in `settings` and the player runs on with them.
    std::optional<sys::FileError> rebuildError;
};

// Start-up and options-dialog read: the file's record when it reads, else the whole record
// becomes the defaults and the file is rewritten with them. A blank `DefaultFolder` becomes the
// desktop folder in memory (the file keeps it until the next save).
LoadedSettings LoadSettingsFile(const std::filesystem::path& file, const SettingsDefaults& defaults);

// Saves the record, replacing the file atomically; works also when the file has gone missing.
// Refuses (and writes nothing) when a value cannot be stored in this format, rather than write a
// file that would not read back.
[[nodiscard]] std::optional<sys::FileError> WriteSettingsFile(const std::filesystem::path& file,
                                                         const Settings& settings);

}  // namespace korvel::core
