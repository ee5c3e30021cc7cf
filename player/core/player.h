#pragma once
// The main window's core: it composes the rooms (start-up, playlist, transport, position,
// adding, command states) and is the one way in for every front end: commands run through
// Execute, values are set through the few operations below, state is read through const
// accessors, and changes are heard through PlayerEvents.

#include "platform/engine/engine.h"
#include "platform/registry/registry_store.h"
#include "platform/system/clock.h"
#include "platform/system/disc_drives.h"
#include "platform/system/key_value_store.h"
#include "platform/system/power.h"
#include "player/core/adding.h"
#include "player/core/afterplay.h"
#include "player/core/command_states.h"
#include "player/core/command_table.h"
#include "player/core/discs.h"
#include "player/core/events.h"
#include "player/core/history.h"
#include "player/core/media_prober.h"
#include "player/core/menu_view.h"
#include "player/core/playlist.h"
#include "player/core/playlist_control.h"
#include "player/core/position.h"
#include "player/core/screen_saver.h"
#include "player/core/single_instance.h"
#include "player/core/startup.h"
#include "player/core/transport.h"
#include "player/core/window_view.h"
#include "player/common/message_port.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

// Everything the core talks to.
struct PlayerPorts {
    WindowView& view;
    DialogView& dialogs;
    PlaylistControl& list;  // FancyList1
    sys::KeyValueStore& store;
    InstanceChannel& channel;
    MediaProber& prober;
    common::MessagePort& messages;
    engine::EngineFactory& engines;
    sys::Clock& clock;
    NameMaps& maps;
    // The ports of the menus' rooms; a player without one keeps no history across runs, has no
    // window to close or help to open, cannot restart the machine, finds no disc drives, shows
    // no tray icon, leaves the desktop's file associations alone, or leaves the screen saver alone.
    registry::RegistryStore* registry = nullptr;
    MenuView* menus = nullptr;
    sys::PowerPort* power = nullptr;
    sys::DiscDriveSource* drives = nullptr;
    TrayView* tray = nullptr;
    filetypes::Associations* associations = nullptr;
    ScreenSaverPort* screenSaver = nullptr;
};

class Player : public PlaylistHost, public AddingHost, public StartupHost, public DiscsHost {
public:
    Player(PlayerPorts ports, PlayerEnvironment environment);
    ~Player() override;

    // Commands by key: the menu keys, and the chrome buttons' own keys. False for a key no
    // command has. Each command is one step: an error in it is logged and the player goes on.
    bool Execute(std::string_view key);
    const CommandState& State(std::string_view key) const { return commands_.state(key); }
    // The chrome buttons: a disabled button does nothing.
    void PressButton(ChromeButton button) { runButton(button, &ButtonRow::onPress); }
    void ReleaseButton(ChromeButton button) { runButton(button, &ButtonRow::onRelease); }
    void ClickButton(ChromeButton button) { runButton(button, &ButtonRow::onClick); }
    ButtonState buttonState(ChromeButton button) const { return commands_.button(button); }

    PlayerEvents& events() { return events_; }

    // Start-up and shutdown.
    StartupResult Load(const std::string& argumentsText);
    int Unload();
    void CommandTextChanged(const std::string& text) { startup_.CommandTextChanged(text); }

    // Operations with a value, for the front ends that carry one.
    // Drops the files still queued for adding; entries already added stay.
    void CancelAdding() { adding_.Cancel(); }
    void OpenFiles(bool Append);
    void AddFiles(const std::vector<std::string>& paths, bool playFirst) override;
    // Files another program sent (MPRIS): what they have to say waits for one box together.
    void AddFilesFromOutside(const std::vector<std::string>& paths, bool playFirst);
    // The path is in the playlist or on its way there.
    bool HoldsFile(const std::string& path) const { return adding_.holds(path); }
    // Files dropped on the video: the playable ones are added, the first plays at once.
    void VideoPanelDrop(const std::vector<std::string>& paths);
    // Files dropped on the playlist.
    void PlaylistDrop(const std::vector<std::string>& paths) { playlist_.OLEDragDrop(paths); }
    void PlaylistClick() { playlist_.Click(); }
    void PlaylistDblClick() { playlist_.DblClick(); }
    // Plays the entry, as a double click on its row would, without hiding the playlist.
    bool GoTo(EntryId id);
    bool Remove(EntryId id);
    void ProgressLeftButton(int x, int barWidth) { position_.ProgressLeftButton(x, barWidth); }
    void ProgressOtherButton(int x, int barWidth) { position_.ProgressOtherButton(x, barWidth); }
    bool SeekToTime(double timeMs) { return position_.SeekToTime(timeMs); }
    // Seeks by deltaMs from where the entry is, kept inside the entry.
    bool SeekBy(double deltaMs);
    void VolumeSliderAt(int x, int innerWidth) { transport_.VolumeSliderAt(x, innerWidth); }
    void setVolume(int volume) { transport_.setVolume(volume); }
    void setMuted(bool muted) { transport_.setMuted(muted); }
    void setFullScreen(bool on) { transport_.setFullScreen(on); }
    void ToggleFullScreen() { transport_.ToggleFullScreen(); }
    void SetPlayMode(PlayMode mode) { playlist_.SetPlayMode(mode); }
    void SetRepeatMode(RepeatMode mode) { playlist_.SetRepeatMode(mode); }
    // Walks the speed ladder to the step nearest rate; only while something plays.
    void SetRate(double rate);
    void ShowPlaylist(bool shown);
    // The window's new size in pixels, to be saved as the size to restore.
    void RememberWindowSize(int widthPx, int heightPx) { startup_.RememberWindowSize(widthPx, heightPx); }
    // The window is about to be maximized: where it stands now is the place to save.
    void RememberWindowPosition() { startup_.RememberWindowPosition(); }

    // The operations the Parts name, as the playlist, adding and the command table call them.
    void PlayItem(int itemNumber, bool fullScreen) override;
    bool IsPlaying() const override { return transport_.IsPlaying(); }
    int EngineItemsCount() const override;
    void cmdStopClick() override { transport_.cmdStopClick(); }
    void CMDPlayClick() override;
    void CMDPauseClick();
    void cmdFulScreenClick() { transport_.cmdFulScreenClick(); }
    void DoAfterFinishPlay() override {
        afterPlay_.DoAfterFinishPlay(playlist_.repeatMode() != RepeatMode::None);
    }
    void DoAfter(int action) { afterPlay_.DoAfter(action); }
    void Next() { playlist_.cmdNextClick(); }
    void Previous() { playlist_.cmdPreviousClick(); }
    void RemoveSelected() { playlist_.RemoveSelected(); }
    void RemoveAll() { playlist_.RemoveAll(); }
    void IncreaseSpeed() { position_.IncreaseSpeed(); }
    void DecreaseSpeed() { position_.DecreaseSpeed(); }
    void ResetSpeed() { position_.ResetSpeed(); }
    void RewindMouseDown() { position_.RewindMouseDown(); }
    void RewindMouseUp() { position_.RewindMouseUp(); }
    void cmdffMouseDown() { position_.cmdffMouseDown(); }
    void cmdffMouseUp() { position_.cmdffMouseUp(); }
    // The menu bar's own rules around play/pause, stop and adding files.
    void MenuPlayPause();
    void MenuStop();
    void MenuAddFiles();
    // The selected entry's media information in a message box.
    void ShowMediaInfo();
    // The snapshot key: a picture of the playing or paused video into its snapshot folder.
    void TakeSnapshot();
    // The screen-saver setting or what plays may have changed: hold or release it accordingly.
    // The playlist's and start-up's.
    void HidePlaylist() override { ShowPlaylist(false); }
    // The menus' own commands.
    void Exit();
    // The options and about dialogs, with the window out of the always-on-top band meanwhile.
    void ShowOptions();
    // The options dialog's ways in: the settings re-read from the file, its values applied (the
    // file associations changed and the file saved at once), and the settings taken by the
    // window when it closes.
    const Settings& ReloadSettings();
    void ApplyOptions(const Settings& edited);
    void SetLoadedOptions() { startup_.SetLoadedOptions(); }
    void ShowAbout();
    // The help page in the program folder, with the desktop's handler.
    void HelpTopics();
    // Choosing the recent file of menu entry "History" + k: added when it is new, and played.
    void ChooseHistory(int k);
    // Choosing entry index of the disc menu; the disc menu's rebuild; the DVD button.
    void OpenDiscEntry(int index) { discs_.OpenDiscEntry(index); }
    void RebuildDiscMenu() { discs_.RebuildDiscMenu(); }
    void cmdDVDClick();
    void OpenDisc(const std::string& root, const std::string& caption) override;
    void LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay);

    // Read access for the front ends.
    const Transport& transport() const { return transport_; }
    const Position& position() const { return position_; }
    const Playlist& playlist() const { return playlist_; }
    const History& history() const { return history_; }
    const Discs& discs() const { return discs_; }
    const AfterPlaying& afterPlaying() const { return afterPlay_; }
    // Whether the core has given the command a state of its own (else the menu's first one holds).
    bool HasState(std::string_view key) const { return commands_.has(key); }
    const Settings& settings() const { return startup_.settings(); }
    const EngineOptions& engineOptions() const { return startup_.engineOptions(); }
    const PlaylistControl& list() const { return p_.list; }
    bool paused() const { return transport_.IsPaused() && !transport_.IsStopped() && !transport_.IsPlaying(); }
    // The entry the engine was last given; none before the first.
    const PlaylistEntry* currentEntry() const;
    const std::string& CurrentFile() const { return currentFile_; }
    const std::string& LastOpenFolder() const { return lastOpenFolder_; }
    const std::string& TitleText() const { return titleText_; }
    bool playlistShown() const { return playlistShown_; }
    const std::string& statusText() const { return adding_.statusText(); }
    bool addingBusy() const { return adding_.busy(); }
    bool StartupInProgress() const { return startup_.StartupInProgress(); }
    bool PlayOnAdd() const { return startup_.PlayOnAdd(); }

private:
    void runButton(ChromeButton button, std::string_view ButtonRow::*action);
    void queueFiles(const std::vector<std::string>& paths, bool playFirst, bool fromOutside, bool selectFirst = false);
    // StartupHost
    void setCaption(const std::string& text) override;
    void updateTitle() override;
    void settingsApplied() override {
        screenSaver_.Apply();
        events_.announce(&PlayerListener::settingsApplied);
    }
    std::string ShowOpenDialog(const std::string& title, const std::string& filter);
    // The files chosen in the open dialog; none when it was cancelled.
    std::vector<std::string> chooseFiles();
    void setCurrent(const std::string& path, EntryId id);
    // The position timer saw the current entry end: a disc the engine could not read ends in
    // the disc message, anything else in the end-of-item step.
    void entryEnded();
    void discFailed();

    PlayerPorts p_;
    // Stand-ins for the optional ports a player was not given.
    NoMenuView noMenus_;
    sys::NoPower noPower_;
    struct NoDrives : sys::DiscDriveSource {
        std::vector<sys::DiscDrive> drives() override { return {}; }
    } noDrives_;
    MenuView& menus_;
    PlayerEvents events_;
    CommandStates commands_;
    Transport transport_;
    Position position_;
    Playlist playlist_;
    Adding adding_;
    Startup startup_;
    History history_;
    AfterPlaying afterPlay_;
    Discs discs_;
    ScreenSaverRule screenSaver_;
    std::string lastOpenFolder_;
    std::string currentFile_;
    EntryId currentId_ = 0;
    std::string titleText_ = "Korvel";
    bool playlistShown_ = false;
};

}  // namespace korvel::core
