/*
 * Builds the nine option strings from the settings, and writes and reads back the entry at index
 * 2. The list order matters, because SnapshotFolderOf goes by position, and the text
 * "snapshot-path=" in the list has to match the constant below.
 */
#include "player/core/engine_options.h"

#include "player/core/media_files.h"
#include "player/core/settings/settings.h"

namespace korvel::core {

EngineOptions SaveVLCOptions(const Settings& s) {
    return {"overlay",
            "snapshot-prefix=" + s.SnapshotPrefix,
            "snapshot-path=" + s.SnapshotFolder,
            "snapshot-format=PNG",
            std::string(s.SnapshotPreview == 0 ? "no-" : "") + "snapshot-preview",
            "snapshot-sequential",
            std::string(s.DisableScreenSaver == 0 ? "no-" : "") + "disable-screensaver",
            "snapshot-Width=640",
            "snapshot-Height=480"};
}

namespace {
constexpr std::string_view kSnapshotPath = "snapshot-path=";
}  // namespace

std::string SnapshotPathOption(const std::string& snapshotFolder, const std::string& file) {
    // Folder "/p" and file "/v/a.mkv" give "snapshot-path=/p/a.mkv Images".
    return std::string(kSnapshotPath) + snapshotFolder + "/" + FileNameOfPath(file) + " Images";
}

std::string SnapshotFolderOf(const EngineOptions& options) {
    const std::string& option = options[2];
    // An entry without the prefix gives an empty folder, not its raw text.
    return option.starts_with(kSnapshotPath) ? option.substr(kSnapshotPath.size()) : std::string();
}

}  // namespace korvel::core
