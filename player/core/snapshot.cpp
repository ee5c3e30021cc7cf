/*
 * Checks first that a picture can be taken, then makes sure the folder exists, and leaves the
 * writing itself to the engine. Having nothing to take ends silently, while a failed folder or
 * picture is logged.
 */
#include "player/core/snapshot.h"

#include "player/core/engine_options.h"
#include "player/core/media_kind.h"
#include "player/core/tolerant.h"

#include <filesystem>

namespace korvel::core {

std::optional<std::string> TakeSnapshot(Transport& transport, const PlaylistEntry* current) {
    const bool shown = !transport.IsStopped() && (transport.IsPlaying() || transport.IsPaused());
    // A null current skips only the sound-only test, so held media without an entry still passes.
    if (!shown || !transport.HoldsMedia() || (current && IsSoundOnly(current->report))) return std::nullopt;
    const std::string folder = SnapshotFolderOf(transport.controlOptions());
    if (folder.empty()) return std::nullopt;
    // With an error code the call reports file system errors without throwing, and a folder that
    // already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        logSkippedStep("taking a snapshot", ("the folder " + folder + " could not be made: " + error.message()).c_str());
        return std::nullopt;
    }
    std::optional<std::string> file = transport.VLCPlayer()->takeSnapshot(folder);
    if (!file) logSkippedStep("taking a snapshot", ("the engine wrote no picture into " + folder).c_str());
    return file;
}

}  // namespace korvel::core
