#pragma once
// What the command handlers work on: the rooms, the ports they answer through, and the few
// operations of the player that span rooms. Private to the core: front ends run commands by key
// and never see this.

#include "player/common/message_port.h"
#include "player/core/adding.h"
#include "player/core/afterplay.h"
#include "player/core/command_states.h"
#include "player/core/command_table.h"
#include "player/core/discs.h"
#include "player/core/history.h"
#include "player/core/menu_view.h"
#include "player/core/playlist.h"
#include "player/core/position.h"
#include "player/core/startup.h"
#include "player/core/transport.h"
#include "player/core/window_view.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

// The player's own operations that the handlers need beyond the rooms.
class PlayerOperations {
public:
    virtual ~PlayerOperations() = default;
    virtual CommandResult Execute(std::string_view key, CommandArg arg) = 0;
    // The open dialog, its chosen files added; Append false plays the first.
    virtual void OpenFiles(bool Append) = 0;
    virtual void AddFiles(const std::vector<std::string>& paths, bool playFirst) = 0;
    // Files another program sent: what they have to say waits for one box together.
    virtual void AddFilesFromOutside(const std::vector<std::string>& paths, bool playFirst) = 0;
    // The open dialog's files added without playing; each selects row 0 if nothing is by then.
    virtual void AddChosenFiles() = 0;
    virtual void LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption,
                           bool forcePlay) = 0;
    virtual void PlayItem(int itemNumber, bool fullScreen) = 0;
    virtual void CMDPlayClick() = 0;
    virtual void CMDPauseClick() = 0;
    virtual void ShowPlaylist(bool shown) = 0;
    virtual bool playlistShown() const = 0;
    // The entry the engine was last given; none before the first.
    virtual const PlaylistEntry* currentEntry() const = 0;
};

struct CommandContext {
    PlayerOperations& player;
    Transport& transport;
    Position& position;
    Playlist& playlist;
    Adding& adding;
    Startup& startup;
    History& history;
    AfterPlaying& afterPlay;
    Discs& discs;
    CommandStates& commands;
    PlaylistControl& list;
    MenuView& menus;
    DialogView& dialogs;
    common::MessagePort& messages;
};

}  // namespace korvel::core
