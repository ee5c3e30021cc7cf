#pragma once
// The main window's core: it composes the rooms (settings, start-up, playlist, transport,
// position, adding) and keeps the operation names the rest of the player calls.

#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "platform/system/key_value_store.h"
#include "player/common/name_map.h"
#include "player/core/command_line.h"
#include "player/core/engine_options.h"
#include "player/core/main_view.h"
#include "player/core/media_prober.h"
#include "player/core/playlist.h"
#include "player/core/playlist_control.h"
#include "player/core/position.h"
#include "player/core/settings/settings.h"
#include "player/core/settings/settings_defaults.h"
#include "player/core/settings/settings_file.h"
#include "player/core/single_instance.h"
#include "player/core/transport.h"
#include "player/probe/message_port.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace korvel::core {

struct PlayerEnvironment {
    std::string programFolder;  // ends in "/"
    std::string configPath;     // where "Config.cfg" is read and written
    std::string desktopFolder;
    std::string picturesFolder;
};

// The codec name maps, read at start-up and used by every probe.
struct NameMaps {
    common::NameMap audio;
    common::NameMap video;
};

// Everything the core talks to.
struct PlayerPorts {
    MainView& view;
    PlaylistControl& list;  // FancyList1
    sys::KeyValueStore& store;
    InstanceChannel& channel;
    MediaProber& prober;
    probe::MessagePort& messages;
    engine::EngineFactory& engines;
    sys::Clock& clock;
    NameMaps& maps;
};

struct StartupResult {
    bool endProcess = false;  // another player took over: this one ends without a window
    int exitCode = 0;
};

class Player : public PlaylistHost {
public:
    Player(PlayerPorts ports, PlayerEnvironment environment);

    // The start-up sequence; the command line is the arguments' text.
    StartupResult Load(const std::string& argumentsText);
    // The shutdown sequence (settings saved, engine released); returns the exit status.
    int Unload();
    // txtCommand's text changed: a second start handed over its command line.
    void CommandTextChanged(const std::string& text);

    // Shows the open dialog and adds the chosen files; when not appending the first one plays.
    void OpenFiles(bool Append);
    // The dialog's result text ("" when cancelled); remembers the folder for the next time.
    std::string ShowOpenDialog(const std::string& title, const std::string& filter);

    void InitializePlayer();
    void LoadConfigurations();
    // Saves the settings; the error, if any, is the caller's to handle.
    [[nodiscard]] std::optional<sys::FileError> WriteConfigurations();
    void SetLoadedOptions();
    void SetTopmost(bool on, std::int32_t handle = -1);

    // PlaylistHost: the operations the playlist and the adding path call.
    void PlayItem(int itemNumber, bool fullScreen) override;
    bool IsPlaying() const override { return transport_.IsPlaying; }
    int EngineItemsCount() const override;
    void cmdStopClick() override { transport_.cmdStopClick(); }
    void CMDPlayClick() override;
    void DoAfterFinishPlay() override {}
    void LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay);
    void AddFiles(const std::vector<std::string>& paths, bool playFirst) override;
    // Files dropped on the video: the playable ones are added, the first plays at once.
    void VideoPanelDrop(const std::vector<std::string>& paths);
    void HidePlaylist() override { p_.view.showPlaylist(false); }

    Transport& transport() { return transport_; }
    Position& position() { return position_; }
    Playlist& playlist() { return playlist_; }
    const Settings& settings() const { return settings_; }
    Settings& settings() { return settings_; }
    const EngineOptions& engineOptions() const { return engineOptions_; }
    const std::string& CurrentFile() const { return currentFile_; }
    const std::string& LastOpenFolder() const { return lastOpenFolder_; }
    const std::string& TitleText() const { return titleText_; }
    bool StartupInProgress() const { return startupInProgress_; }
    bool PlayOnAdd() const { return playOnAdd_; }

private:
    SettingsDefaults defaults() const;
    void setWindowSize(int widthTwips, int heightTwips);
    void centreWindow();
    void applyPlayMode();
    void applyRepeatMode();
    void updateTitle();

    PlayerPorts p_;
    PlayerEnvironment env_;

    Settings settings_;
    EngineOptions engineOptions_;
    Transport transport_;
    Position position_;
    Playlist playlist_;
    std::pair<int, int> sizeTwips_{0, 0};
    std::string lastOpenFolder_;
    std::string currentFile_;
    std::string titleText_ = "Korvel";
    bool playOnAdd_ = true;
    bool startupInProgress_ = false;
};

}  // namespace korvel::core
