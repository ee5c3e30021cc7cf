#pragma once
// The composition root of the player's core: it builds the rooms (start-up, playlist,
// transport, position, adding, history, discs, after-playing, command states), wires them to
// each other and to the ports, and serves the front ends as their PlayerView and the options
// dialog as its SettingsAccess. Commands run through the one table with the rooms as their
// context; the operations that span rooms are the PlayerOperations the handlers call. Only the
// composition (player/app/composition.cpp) and the tests include this header (scripts/layers.txt).

#include "platform/engine/engine.h"
#include "platform/registry/registry_store.h"
#include "platform/system/clock.h"
#include "platform/system/disc_drives.h"
#include "platform/system/key_value_store.h"
#include "platform/system/power.h"
#include "player/core/adding.h"
#include "player/core/afterplay.h"
#include "player/core/command_states.h"
#include "player/core/command_context.h"
#include "player/core/command_table.h"
#include "player/core/player_view.h"
#include "player/core/discs.h"
#include "player/core/events.h"
#include "player/core/history.h"
#include "player/core/media_prober.h"
#include "player/core/menu_view.h"
#include "player/core/playlist.h"
#include "player/core/playlist_control.h"
#include "player/core/position.h"
#include "player/core/preview.h"
#include "player/core/resume.h"
#include "player/core/resume_store.h"
#include "player/core/screen_saver.h"
#include "player/core/settings_access.h"
#include "player/core/single_instance.h"
#include "player/core/startup.h"
#include "player/core/tracks.h"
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
    // Pictures for the progress bar's preview; without one it shows the time alone.
    FramePreviewer* previewer = nullptr;
    // Where files were left; none resumes nothing.
    ResumeStore* resume = nullptr;
};

class Player : public PlayerView,
               public SettingsAccess,
               public PlayerOperations,
               private PlaylistHost,
               private AddingHost,
               private StartupHost,
               private DiscsHost {
public:
    Player(PlayerPorts ports, PlayerEnvironment environment);
    ~Player() override;

    // PlayerView: every command runs through the one table.
    CommandResult Execute(std::string_view key, CommandArg arg = {}) override;
    PlayerEvents& events() override { return events_; }

    // Start-up and shutdown.
    StartupResult Load(const std::string& argumentsText);
    int Unload();

    // SettingsAccess: the options dialog's ways in.
    const Settings& ReloadSettings() override;
    void ApplyOptions(const Settings& edited) override;
    void SetLoadedOptions() override;

    // PlayerView: read access.
    const CommandState& State(std::string_view key) const override { return commands_.state(key); }
    bool HasState(std::string_view key) const override { return commands_.has(key); }
    ButtonState buttonState(ChromeButton button) const override { return commands_.button(button); }
    PlayerFacts facts() const override;
    bool IsPlaying() const override { return transport_.IsPlaying(); }
    bool paused() const override { return transport_.IsPaused() && !transport_.IsStopped() && !transport_.IsPlaying(); }
    bool stopped() const override { return transport_.IsStopped(); }
    bool muted() const override { return transport_.IsMuted(); }
    int volume() const override { return transport_.volume(); }
    bool fullScreen() const override { return transport_.fullScreen(); }
    double rate() const override { return position_.rate(); }
    double timeMs() const override { return position_.timeMs(); }
    double lengthMs() const override { return position_.lengthMs(); }
    double progress() const override { return position_.progress(); }
    const std::string& timeLabel() const override { return position_.timeLabel(); }
    const std::string& rateLabel() const override { return position_.rateLabel(); }
    bool rateLabelVisible() const override { return position_.rateLabelVisible(); }
    const std::vector<PlaylistEntry>& entries() const override { return playlist_.entries(); }
    const PlaylistEntry* currentEntry() const override;
    const std::vector<TrackItem>& audioTracks() const override { return tracks_.audio(); }
    const std::vector<TrackItem>& subtitleTracks() const override { return tracks_.subtitles(); }
    int audioTrack() const override { return tracks_.audioIndex(); }
    int subtitleTrack() const override { return tracks_.subtitleIndex(); }
    PlayMode playMode() const override { return playlist_.playMode(); }
    RepeatMode repeatMode() const override { return playlist_.repeatMode(); }
    const std::vector<HistoryEntry>& historyEntries() const override { return history_.entries(); }
    std::vector<std::string> discMenuCaptions() const override { return discs_.discMenuCaptions(); }
    bool hasDiscDrives() const override { return !discs_.DiscEntryCaptions().empty(); }
    const std::string& TitleText() const override { return titleText_; }
    bool playlistShown() const override { return playlistShown_; }
    int playlistPosition() const override { return settings().PlaylistPosition; }
    // The count of files on their way, else what resuming has to say.
    const std::string& statusText() const override {
        return adding_.statusText().empty() ? resume_.notice() : adding_.statusText();
    }
    bool HoldsFile(const std::string& path) const override { return adding_.holds(path); }
    bool StartupInProgress() const override { return startup_.StartupInProgress(); }
    const PreviewState& preview() const override { return preview_.state(); }
    bool countdownRunning() const override { return afterPlay_.countdownRunning(); }
    int countdownSeconds() const override { return afterPlay_.countdownSeconds(); }
    bool resumeEnabled() const override { return resume_.enabled(); }

    // The rooms, read only, for the composition and its tests.
    const Transport& transport() const { return transport_; }
    const Position& position() const { return position_; }
    const Playlist& playlist() const { return playlist_; }
    const History& history() const { return history_; }
    const Discs& discs() const { return discs_; }
    const Tracks& tracks() const { return tracks_; }
    const AfterPlaying& afterPlaying() const { return afterPlay_; }
    const Settings& settings() const { return startup_.settings(); }
    const EngineOptions& engineOptions() const { return startup_.engineOptions(); }
    const std::string& CurrentFile() const { return currentFile_; }
    bool addingBusy() const override { return adding_.busy(); }
    bool PlayOnAdd() const { return startup_.PlayOnAdd(); }

    // PlayerOperations: the main window's operations that span rooms, as the command handlers
    // and the rooms run them.
    void OpenFiles(bool Append) override;
    void AddFiles(const std::vector<std::string>& paths, bool playFirst) override;
    void AddFilesFromOutside(const std::vector<std::string>& paths, bool playFirst) override;
    void AddChosenFiles() override;
    void LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay) override;
    void PlayItem(int itemNumber, bool fullScreen) override;
    void CMDPlayClick() override;
    void CMDPauseClick() override;
    void ShowPlaylist(bool shown) override;

private:
    // The rooms' hosts.
    int EngineItemsCount() const override { return transport_.engineItemsCount(); }
    void cmdStopClick() override { transport_.cmdStopClick(); }
    void DoAfterFinishPlay() override {
        afterPlay_.DoAfterFinishPlay(playlist_.repeatMode() != RepeatMode::None);
    }
    void HidePlaylist() override { ShowPlaylist(false); }
    void OpenDisc(const std::string& root, const std::string& caption) override;
    void queueFiles(const std::vector<std::string>& paths, bool playFirst, bool fromOutside, bool selectFirst = false);
    void setCaption(const std::string& text) override;
    void updateTitle() override;
    void settingsApplied() override {
        screenSaver_.Apply();
        events_.announce(&PlayerListener::settingsApplied);
    }
    void Exit();
    std::string ShowOpenDialog(const std::string& title, const std::string& filter);
    // The files chosen in the open dialog; none when it was cancelled.
    std::vector<std::string> chooseFiles();
    void setCurrent(const std::string& path, EntryId id);
    // Brings what is possible now up to date: the list items' states and the announcement.
    void refreshPossible();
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
    Tracks tracks_;
    Playlist playlist_;
    Adding adding_;
    Startup startup_;
    History history_;
    AfterPlaying afterPlay_;
    Discs discs_;
    ScreenSaverRule screenSaver_;
    Preview preview_;
    Resume resume_;
    CommandContext rooms_;
    // Hears the changes that can change what is possible.
    struct PossibleWatch : PlayerListener {
        explicit PossibleWatch(Player& player) : player(player) {}
        void entryAdded(int) override { player.refreshPossible(); }
        void entryRemoved(EntryId, int) override { player.refreshPossible(); }
        void entriesCleared() override { player.refreshPossible(); }
        void playbackStateChanged() override { player.refreshPossible(); }
        void progressChanged() override { player.refreshPossible(); }
        void positionJumped(double) override { player.refreshPossible(); }
        void modesChanged() override { player.refreshPossible(); }
        void commandChanged(std::string_view) override { player.refreshPossible(); }
        void tracksChanged() override { player.refreshPossible(); }
        Player& player;
    } possibleWatch_{*this};
    // The preview goes when what it showed does: another entry, or playback ended or paused.
    struct PreviewWatch : PlayerListener {
        explicit PreviewWatch(Player& player) : player(player) {}
        void currentEntryChanged() override { player.preview_.Leave(); }
        void playbackStateChanged() override {
            if (!player.transport_.IsPlaying()) player.preview_.Leave();
        }
        Player& player;
    } previewWatch_{*this};
    PlayerFacts announcedFacts_;
    std::string lastOpenFolder_;
    std::string currentFile_;
    EntryId currentId_ = 0;
    std::string titleText_ = "Korvel";
    bool playlistShown_ = false;
};

}  // namespace korvel::core
