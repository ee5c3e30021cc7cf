#pragma once
// The playlist: one list of entries (path, title, report, picture, stable id) with the list
// control as its view, the play order, the play and repeat modes, next and previous, and what
// follows an entry's end.

#include "player/core/command_states.h"
#include "player/core/entries.h"
#include "player/core/events.h"
#include "player/core/modes.h"
#include "player/core/playlist_control.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel::core {

// What the playlist asks of the player around it.
class PlaylistHost {
public:
    virtual ~PlaylistHost() = default;
    virtual void PlayItem(int itemNumber, bool fullScreen) = 0;
    virtual bool IsPlaying() const = 0;
    virtual int EngineItemsCount() const = 0;
    virtual void cmdStopClick() = 0;
    virtual void CMDPlayClick() = 0;
    virtual void DoAfterFinishPlay() = 0;
    // Adds the files one after another; with playFirst the first one plays.
    virtual void AddFiles(const std::vector<std::string>& paths, bool playFirst) = 0;
    virtual void HidePlaylist() = 0;
};

// The play order: entry p holds the text of an entry index; position is the current place.
struct PlayOrder {
    std::vector<std::string> entries;
    int position = -1;
    int last() const { return static_cast<int>(entries.size()) - 1; }
};

class Playlist {
public:
    // random gives numbers in [0, 1); the default is seeded from the clock at each shuffle.
    Playlist(PlaylistControl& control, CommandStates& commands, PlayerEvents& events, PlaylistHost& host,
             std::function<double()> random = {});

    void BuildNormalOrder();
    void BuildShuffledOrder();
    // Rebuilds the order the play mode asks for.
    void BuildOrder();
    void SetPlayMode(PlayMode mode);
    void SetRepeatMode(RepeatMode mode);

    void cmdNextClick();
    void cmdPreviousClick();
    void Click();
    void DblClick();
    void OLEDragDrop(const std::vector<std::string>& paths);
    // Runs once an entry has ended.
    void EndOfItem();
    void RemoveSelected();
    void RemoveAll();
    // After a file got past its probe: a new entry, shown as a new row.
    void Append(const std::string& title, const QImage& picture, const std::string& path, const std::string& report);
    // The current place in the play order becomes row (none when row names no place).
    void SetOrderPosition(int row);

    PlayMode playMode() const { return playMode_; }
    RepeatMode repeatMode() const { return repeatMode_; }
    int count() const { return static_cast<int>(entries_.size()); }
    const std::vector<PlaylistEntry>& entries() const { return entries_; }
    const PlaylistEntry* entryAt(int row) const;
    std::optional<int> rowOf(EntryId id) const;
    bool containsPath(const std::string& path) const;
    const PlayOrder& lstSequence() const { return lstSequence_; }
    // The path and media information of a row; "" for no row.
    const std::string& lstFullPath(int row) const;
    const std::string& lstMediaInfo(int row) const;

private:
    void stepTo(int position);
    void removeRow(int row);

    PlaylistControl& control_;
    CommandStates& commands_;
    PlayerEvents& events_;
    PlaylistHost& host_;
    std::function<double()> random_;
    std::vector<PlaylistEntry> entries_;
    std::unordered_map<std::string, int> pathCounts_;  // the duplicate check without a walk of the list
    PlayOrder lstSequence_;
    PlayMode playMode_ = PlayMode::Normal;
    RepeatMode repeatMode_ = RepeatMode::None;
    EntryId nextId_ = 1;
};

}  // namespace korvel::core
