#pragma once
// The player as the front ends see it (the window, menus, tray, MPRIS): commands run by key
// through the one table, changes heard through events, state read through these const values.
// Nothing here hands out a room.

#include "player/core/availability.h"
#include "player/core/chrome_buttons.h"
#include "player/core/command_states.h"
#include "player/core/command_table.h"
#include "player/core/entries.h"
#include "player/core/events.h"
#include "player/core/modes.h"
#include "player/core/preview.h"
#include "player/core/tracks.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // Runs the command of key with its argument. A key no row has, or an argument of the wrong
    // kind or out of range, changes nothing and gives an error (also logged); an error inside
    // the command is logged and the player goes on.
    virtual CommandResult Execute(std::string_view key, CommandArg arg = {}) = 0;
    virtual PlayerEvents& events() = 0;

    // The menu items' states by key; a key never given one reads as enabled, unchecked and visible.
    virtual const CommandState& State(std::string_view key) const = 0;
    // Whether the core has given the command a state of its own (else the menu's first one holds).
    virtual bool HasState(std::string_view key) const = 0;
    virtual ButtonState buttonState(ChromeButton button) const = 0;
    // What is possible now, and the state it is computed from.
    virtual PlayerFacts facts() const = 0;
    bool possible(std::string_view key) const { return IsPossible(key, facts()); }

    // Playback.
    virtual bool IsPlaying() const = 0;
    virtual bool paused() const = 0;
    virtual bool stopped() const = 0;
    virtual bool muted() const = 0;
    virtual int volume() const = 0;
    virtual bool fullScreen() const = 0;
    // Position and rate.
    virtual double rate() const = 0;
    virtual double timeMs() const = 0;
    virtual double lengthMs() const = 0;
    virtual double progress() const = 0;
    virtual const std::string& timeLabel() const = 0;
    virtual const std::string& rateLabel() const = 0;
    virtual bool rateLabelVisible() const = 0;
    // The playlist.
    virtual const std::vector<PlaylistEntry>& entries() const = 0;
    const PlaylistEntry* entryAt(int row) const {
        return row >= 0 && row < static_cast<int>(entries().size()) ? &entries()[static_cast<std::size_t>(row)] : nullptr;
    }
    // The path is in the playlist or on its way there.
    virtual bool HoldsFile(const std::string& path) const = 0;
    // Files are on their way into the playlist.
    virtual bool addingBusy() const = 0;
    // The entry the engine was last given; none before the first.
    virtual const PlaylistEntry* currentEntry() const = 0;
    // The playing entry's tracks, and indexes of the ones chosen (-1: none, subtitles off).
    virtual const std::vector<TrackItem>& audioTracks() const = 0;
    virtual const std::vector<TrackItem>& subtitleTracks() const = 0;
    virtual int audioTrack() const = 0;
    virtual int subtitleTrack() const = 0;
    virtual PlayMode playMode() const = 0;
    virtual RepeatMode repeatMode() const = 0;
    // The menus' lists: the recently played files, and the disc menu's entries (with whether
    // they name drives, or say there are none).
    virtual const std::vector<HistoryEntry>& historyEntries() const = 0;
    virtual std::vector<std::string> discMenuCaptions() const = 0;
    virtual bool hasDiscDrives() const = 0;
    // The window.
    virtual const std::string& TitleText() const = 0;
    virtual bool playlistShown() const = 0;
    // Where the settings put the playlist (0 left .. 4 over the video).
    virtual int playlistPosition() const = 0;
    virtual const std::string& statusText() const = 0;
    virtual bool StartupInProgress() const = 0;
    // The progress bar's preview.
    virtual const PreviewState& preview() const = 0;
    // The countdown before a restart or power-off (the after-playing choice says which).
    virtual bool countdownRunning() const = 0;
    virtual int countdownSeconds() const = 0;
    // Whether files start where they were left.
    virtual bool resumeEnabled() const = 0;
};

}  // namespace korvel::core
