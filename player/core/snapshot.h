#pragma once
// The snapshot key: a picture of the video the engine shows, written into the snapshot folder
// of the playing file with the configured prefix.

#include "player/core/playlist.h"
#include "player/core/transport.h"

#include <optional>
#include <string>

namespace korvel::core {

// Takes the picture while an entry plays or is paused and is not sound only, into the folder
// the engine control was given (made when missing). Returns the file written; none when there
// was nothing to take, or when it failed (then the reason is logged).
std::optional<std::string> TakeSnapshot(Transport& transport, const PlaylistEntry* current);

}  // namespace korvel::core
