#pragma once
// The main window's core: start-up and shutdown, the settings it loads and saves, and the
// receiving end of a hand-over from a second start. Later rooms (playlist, transport, ...)
// are composed here.

#include "player/core/command_line.h"
#include "player/core/engine_options.h"
#include "player/core/main_view.h"
#include "player/common/name_map.h"
#include "player/core/settings/settings.h"
#include "player/core/settings/settings_defaults.h"
#include "player/core/settings/settings_file.h"
#include "player/core/single_instance.h"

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

struct StartupResult {
    bool endProcess = false;  // another player took over: this one ends without a window
    int exitCode = 0;
};

class Player {
public:
    Player(MainView& view, sys::KeyValueStore& store, InstanceChannel& channel, FileAdder& adder,
           PlayerEnvironment environment);

    // The start-up sequence; the command line is the arguments' text.
    StartupResult Load(const std::string& argumentsText);
    // The shutdown sequence (settings saved); returns the process's exit status.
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

    const Settings& settings() const { return settings_; }
    Settings& settings() { return settings_; }
    const EngineOptions& engineOptions() const { return engineOptions_; }
    const NameMap& audioNames() const { return audioNames_; }
    const NameMap& videoNames() const { return videoNames_; }
    const std::string& LastOpenFolder() const { return lastOpenFolder_; }
    bool StartupInProgress() const { return startupInProgress_; }
    bool PlayOnAdd() const { return playOnAdd_; }
    bool IsPaused() const { return isPaused_; }
    bool IsStopped() const { return isStopped_; }

private:
    SettingsDefaults defaults() const;
    void setWindowSize(int widthTwips, int heightTwips);
    void centreWindow();

    MainView& view_;
    sys::KeyValueStore& store_;
    InstanceChannel& channel_;
    FileAdder& adder_;
    PlayerEnvironment env_;

    Settings settings_;
    EngineOptions engineOptions_;
    NameMap audioNames_;
    NameMap videoNames_;
    std::pair<int, int> sizeTwips_{0, 0};
    std::string lastOpenFolder_;
    bool playOnAdd_ = true;
    bool startupInProgress_ = false;
    bool isPaused_ = false;
    bool isStopped_ = false;
};

}  // namespace korvel::core
