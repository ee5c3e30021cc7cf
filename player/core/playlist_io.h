#pragma once
// Playlist files on disk: a playlist file arriving where media files enter becomes its entries
// on the adding queue, and the playlist commands open and save them through the dialogs.

#include "player/common/message_port.h"
#include "player/core/adding.h"

#include <string>
#include <vector>

namespace korvel::core {

struct CommandContext;

// The largest playlist file read; of a larger one only the beginning.
inline constexpr std::size_t kLargestPlaylistFile = 16 * 1024 * 1024;

// Replaces each request for a playlist file by requests for its entries that exist, in order,
// with the request's wishes (the first entry plays if the playlist was to play). What the
// entries have to say is told together, in one box; notes gets one summary per playlist file
// of what was left out and why.
std::vector<AddRequest> ExpandPlaylistFiles(std::vector<AddRequest> requests,
                                            std::vector<common::RecordedMessages::Message>& notes);

// The summary of what a playlist file's loading left out; "" when it left out nothing.
struct PlaylistContents;
std::string PlaylistSkippedText(const std::string& fileName, const PlaylistContents& contents, int missing,
                                bool cutShort);

// The commands: a playlist file chosen in a dialog is added (its first entry plays); the
// playlist is saved as the chosen file, M3U8 or XSPF by its extension (M3U8 when it has neither).
void OpenPlaylistFile(CommandContext& c);
void SavePlaylistFile(CommandContext& c);

// The path a save dialog's answer names: with ".m3u8" added unless it ends in a playlist
// extension.
std::string PlaylistSavePath(const std::string& chosen);

}  // namespace korvel::core
