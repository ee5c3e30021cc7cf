#pragma once
// The playlist behind the list the user sees: the paths and reports in step with its rows, the
// play order, the play and repeat modes, next and previous, and what follows an entry's end.

#include "player/core/main_view.h"
#include "player/core/playlist_control.h"

#include <functional>
#include <string>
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
    // playMode and repeatMode live in the settings record; random gives numbers in [0, 1).
    Playlist(PlaylistControl& control, MainView& view, PlaylistHost& host, std::int32_t& playMode,
             std::int32_t& repeatMode, std::function<double()> random = {});

    void BuildNormalOrder();
    void BuildShuffledOrder();
    void PBNormal();
    void PBCont();
    void PBShuffle();
    void SetRepeatMode(std::int32_t mode);

    void cmdNextClick();
    void cmdPreviousClick();
    void Click();
    void DblClick();
    void OLEDragDrop(const std::vector<std::string>& paths);
    // Runs once an entry has ended.
    void EndOfItem();
    void RemoveSelected();
    void RemoveAll();
    // After a file got past its probe: its row, path and report join the lists in step.
    void Append(const std::string& title, const QImage& picture, const std::string& path, const std::string& report);

    std::vector<std::string> lstFullPath;
    std::vector<std::string> lstMediaInfo;
    PlayOrder lstSequence;

private:
    void stepTo(int position);
    void checkPlayMode(const char* key);
    void enableListCommands();

    PlaylistControl& control_;
    MainView& view_;
    PlaylistHost& host_;
    std::int32_t& playMode_;
    std::int32_t& repeatMode_;
    std::function<double()> random_;
};

}  // namespace korvel::core
