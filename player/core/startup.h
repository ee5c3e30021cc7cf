#pragma once
// The start-up and shutdown sequences: settings read and applied, the window placed, one
// player per user with the hand-over of files from later starts, and the settings saved at
// the end.

#include "platform/system/clock.h"
#include "platform/system/key_value_store.h"
#include "player/common/name_map.h"
#include "player/core/adding.h"
#include "player/core/command_states.h"
#include "player/core/engine_options.h"
#include "player/core/playlist.h"
#include "player/core/position.h"
#include "player/core/settings/settings.h"
#include "player/core/settings/settings_defaults.h"
#include "player/core/settings/settings_file.h"
#include "player/core/single_instance.h"
#include "player/core/transport.h"
#include "player/core/tray_view.h"
#include "player/core/window_view.h"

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

struct StartupResult {
    bool endProcess = false;  // another player took over: this one ends without a window
    int exitCode = 0;
};

// What start-up asks of the player around it.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual void setCaption(const std::string& text) = 0;
    // The caption for the playing entry, by the title display setting.
    virtual void updateTitle() = 0;
    virtual void HidePlaylist() = 0;
    // The settings were applied: the screen saver follows its setting.
    virtual void applyScreenSaver() = 0;
};

// The rooms and ports start-up works on.
struct StartupParts {
    WindowView& view;
    PlaylistControl& list;
    sys::KeyValueStore& store;
    InstanceChannel& channel;
    sys::Clock& clock;
    NameMaps& maps;
    CommandStates& commands;
    Transport& transport;
    Position& position;
    Playlist& playlist;
    Adding& adding;
    StartupHost& host;
    TrayView* tray = nullptr;  // none: no tray icon
};

class Startup {
public:
    Startup(StartupParts parts, PlayerEnvironment environment);

    // The start-up sequence; the command line is the arguments' text.
    StartupResult Load(const std::string& argumentsText);
    // The shutdown sequence (settings saved, engine released); returns the exit status.
    int Unload();
    // txtCommand's text changed: a second start handed over its command line. The text is
    // taken at once and handled from the event loop, so the sender never waits for a message
    // box of this player.
    void CommandTextChanged(const std::string& text);

    void InitializePlayer();
    void LoadConfigurations();
    // Saves the settings; the error, if any, is the caller's to handle.
    [[nodiscard]] std::optional<sys::FileError> WriteConfigurations();
    void SetLoadedOptions();
    void SetTopmost(bool on, std::int32_t handle = -1);
    // The window's size in pixels as the one to save; the twips it was given survive while it
    // keeps the size they make.
    void RememberWindowSize(int widthPx, int heightPx);
    // Keeps the window's place as the one to save: the maximize toggle calls it before the window
    // leaves that place.
    void RememberWindowPosition();

    const Settings& settings() const { return settings_; }
    const EngineOptions& engineOptions() const { return engineOptions_; }
    const PlayerEnvironment& environment() const { return env_; }
    bool StartupInProgress() const { return startupInProgress_; }
    bool PlayOnAdd() const { return playOnAdd_; }

private:
    SettingsDefaults defaults() const;
    void setWindowSize(int widthTwips, int heightTwips);
    void centreWindow();
    void applyModes();
    void handOver(const std::string& text);

    StartupParts p_;
    PlayerEnvironment env_;
    Settings settings_;
    EngineOptions engineOptions_;
    std::pair<int, int> sizeTwips_{0, 0};
    bool playOnAdd_ = true;
    bool startupInProgress_ = false;
};

}  // namespace korvel::core
