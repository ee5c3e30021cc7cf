#pragma once
// The nine options handed to the engine with every item.

#include <array>
#include <string>

namespace korvel::core {

struct Settings;
using EngineOptions = std::array<std::string, 9>;

// Entry 2 (the snapshot folder) is replaced for each entry when it starts playing.
EngineOptions SaveVLCOptions(const Settings& settings);

// Entry 2 for a file that starts playing: its snapshots go to a folder of their own, named
// after the file, under the snapshot folder.
std::string SnapshotPathOption(const std::string& snapshotFolder, const std::string& file);
// The folder entry 2 of the options names; empty when it names none.
std::string SnapshotFolderOf(const EngineOptions& options);

}  // namespace korvel::core
