#include "player/core/player.h"

#include "player/core/command_table.h"
#include "player/core/media_files.h"
#include "player/core/media_kind.h"
#include "player/core/open_dialog.h"
#include "player/core/position_rules.h"
#include "player/core/snapshot.h"
#include "player/core/tolerant.h"

#include <algorithm>
#include <cmath>

namespace korvel::core {

Player::Player(PlayerPorts ports, PlayerEnvironment environment)
    : p_(ports),
      menus_(p_.menus ? *p_.menus : noMenus_),
      commands_(events_),
      transport_(p_.engines, p_.view, p_.clock, commands_, events_, [this] { position_.ResetProgress(); }),
      position_(transport_, p_.clock, commands_, events_, [this] { entryEnded(); }),
      playlist_(p_.list, commands_, events_, *this),
      adding_(playlist_, p_.list, p_.prober, p_.messages, p_.clock, events_, commands_, *this),
      startup_({p_.view, p_.list, p_.store, p_.channel, p_.clock, p_.maps, commands_, transport_, position_,
                playlist_, adding_, *this, p_.tray, p_.associations},
               std::move(environment)),
      history_(p_.registry, commands_),
      afterPlay_(p_.power ? *p_.power : noPower_, commands_, [this] { Exit(); }),
      discs_(p_.drives ? *p_.drives : noDrives_, commands_, p_.clock, *this),
      screenSaver_(p_.screenSaver, events_, [this] {
          const PlaylistEntry* entry = currentEntry();
          return ScreenSaverFacts{settings().DisableScreenSaver != 0, transport_.IsPlaying() && !transport_.IsStopped(),
                                  entry ? std::optional(IsSoundOnly(entry->report)) : std::nullopt};
      }) {}

Player::~Player() = default;

StartupResult Player::Load(const std::string& argumentsText) {
    afterPlay_.EnableShutdownPrivilege();
    // Before the start-up file can play, so that it joins the list of earlier runs.
    tolerant("loading the history", [&] { history_.LoadHistory(); });
    const StartupResult result = startup_.Load(argumentsText);
    if (result.endProcess) return result;
    // The drives are in the menus from the start; a disc found there opens at the first tick.
    tolerant("listing the disc drives", [&] { discs_.RebuildDiscMenu(); });
    discs_.StartPolling();
    return result;
}

int Player::Unload() {
    const int status = startup_.Unload();
    screenSaver_.Release();
    return status;
}

bool Player::Execute(std::string_view key) {
    const CommandRow* row = FindCommand(key);
    if (!row) return false;
    tolerant("a command", [&] { row->run(*this); });
    return true;
}

void Player::runButton(ChromeButton button, std::string_view ButtonRow::*action) {
    const ButtonRow* row = FindButton(button);
    if (row && commands_.button(button) != ButtonState::Disabled) Execute(row->*action);
}

std::string Player::ShowOpenDialog(const std::string& title, const std::string& filter) {
    const std::string result = DialogResultText(p_.dialogs.showOpenDialog(title, filter, lastOpenFolder_));
    if (!result.empty()) lastOpenFolder_ = FolderOfDialogResult(result);
    return result;
}

void Player::OpenFiles(bool Append) { AddFiles(chooseFiles(), !Append); }

std::vector<std::string> Player::chooseFiles() {
    const std::string result = ShowOpenDialog("Open Video File", OpenFilesFilter());
    std::vector<std::string> paths;
    if (!result.empty())
        for (const DialogFile& file : SplitDialogSelection(result)) paths.push_back(file.fullPath);
    return paths;
}

void Player::AddFiles(const std::vector<std::string>& paths, bool playFirst) { queueFiles(paths, playFirst, false); }

void Player::AddFilesFromOutside(const std::vector<std::string>& paths, bool playFirst) {
    queueFiles(paths, playFirst, true);
}

void Player::queueFiles(const std::vector<std::string>& paths, bool playFirst, bool fromOutside, bool selectFirst) {
    std::vector<AddRequest> requests;
    for (const std::string& path : paths)
        requests.push_back({FileNameOfPath(path), path, false, playFirst && requests.empty(), fromOutside, selectFirst});
    adding_.Add(std::move(requests));
}

void Player::LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay) {
    adding_.Add({{FileTitle, fileName, playOption, forcePlay}});
}

void Player::VideoPanelDrop(const std::vector<std::string>& paths) {
    std::vector<std::string> playable;
    for (const std::string& path : paths) {
        if (IsSupportedMediaFile(path)) playable.push_back(path);
    }
    AddFiles(playable, true);
}

bool Player::GoTo(EntryId id) {
    const auto row = playlist_.rowOf(id);
    if (!row || *row >= p_.list.Count()) return false;
    p_.list.setSelectedItem(*row);
    playlist_.SetOrderPosition(*row);
    PlayItem(*row, false);
    return true;
}

bool Player::Remove(EntryId id) {
    const auto row = playlist_.rowOf(id);
    if (!row) return false;
    // Removal works on the selected row; the user's own selection is put back afterwards.
    const int selected = p_.list.SelectedItem();
    p_.list.setSelectedItem(*row);
    if (p_.list.SelectedItem() != *row) return false;
    playlist_.RemoveSelected();
    if (selected >= 0 && selected != *row) p_.list.setSelectedItem(selected > *row ? selected - 1 : selected);
    return true;
}

bool Player::SeekBy(double deltaMs) {
    const double length = position_.lengthMs();
    if (length <= 0) return false;
    return position_.SeekToTime(std::clamp(position_.timeMs() + deltaMs, 0.0, length));
}

void Player::SetRate(double rate) {
    // The speed commands are there while something plays.
    if (!transport_.IsPlaying() || !std::isfinite(rate) || rate <= 0) return;
    const double target = std::clamp(std::exp2(std::round(std::log2(rate))), kSlowestRate, kFastestRate);
    // Step along the ladder with the speed commands, so the engine, the rate label and the
    // speed menus agree; a step that does not move ends the walk.
    while (position_.rate() != target) {
        const double before = position_.rate();
        if (before < target) position_.IncreaseSpeed();
        else position_.DecreaseSpeed();
        if (position_.rate() == before) break;
    }
}

void Player::ShowPlaylist(bool shown) { events_.update(playlistShown_, shown, &PlayerListener::playlistShownChanged); }

int Player::EngineItemsCount() const {
    const auto* engine = transport_.VLCPlayer();
    return engine ? engine->playlistItemsCount() : 0;
}

const PlaylistEntry* Player::currentEntry() const {
    const auto row = playlist_.rowOf(currentId_);
    return row ? playlist_.entryAt(*row) : nullptr;
}

void Player::setCurrent(const std::string& path, EntryId id) {
    currentFile_ = path;
    currentId_ = id;
    events_.announce(&PlayerListener::currentEntryChanged);
}

void Player::setCaption(const std::string& text) { events_.update(titleText_, text, &PlayerListener::captionChanged); }

void Player::updateTitle() {
    switch (settings().TitleDisplay) {
        case 0: setCaption("Korvel - (" + p_.list.SelectedText() + ")"); break;
        case 1: setCaption("Korvel - (" + playlist_.lstFullPath(p_.list.SelectedItem()) + ")"); break;
        case 2: setCaption("Korvel"); break;
        default: break;
    }
}

void Player::PlayItem(int itemNumber, bool fullScreen) {
    const PlaylistEntry* entry = playlist_.entryAt(itemNumber);
    if (!entry || itemNumber >= p_.list.Count()) return;
    setCurrent(entry->path, entry->id);
    // Snapshots of each file go to a folder of their own; the engine takes its options when it
    // is created, so the option is set first.
    EngineOptions options = startup_.engineOptions();
    options[2] = SnapshotPathOption(settings().SnapshotFolder, currentFile_);
    tolerant("creating the engine control", [&] {
        transport_.RemoveVLCPlayer();
        transport_.AddVLCPLayer(options);
    });
    if (auto* engine = transport_.VLCPlayer()) {
        tolerant("starting the engine", [&] {
            engine->playlistAdd(currentFile_, "", std::vector<std::string>(options.begin(), options.end()));
            engine->playlistPlay();
        });
    }
    tolerant("updating the caption", [&] { updateTitle(); });
    // A disc played again (Repeat All) is no file to reopen later.
    if (!IsDiscAddress(currentFile_))
        tolerant("recording the history", [&] { history_.AddToHistory(currentFile_, entry->title); });
    transport_.enableMediaControl(MediaState::Playing);
    position_.StartEntry();
    for (int i = 0; i < 6; ++i) p_.clock.processPendingEvents();
    if (fullScreen) transport_.setFullScreen(true);
}

void Player::CMDPlayClick() {
    if (p_.list.Count() <= 0) {
        OpenFiles(false);
        return;
    }
    if (paused() && transport_.HoldsMedia()) {
        transport_.VLCPlayer()->playlistPlay();
        transport_.enableMediaControl(MediaState::Playing);
        return;
    }
    // Playing, stopped, run out or nothing played yet: the selected entry starts afresh with a
    // new engine control, so an earlier run's end is never seen again.
    if (p_.list.SelectedItem() < 0) p_.list.setSelectedItem(0);
    const int selected = p_.list.SelectedItem();
    playlist_.SetOrderPosition(selected);
    PlayItem(selected, false);
}

void Player::CMDPauseClick() {
    // From stopped, pause goes to playing: with an engine that holds nothing to resume, that
    // is the play button's work.
    if (transport_.IsStopped() || !transport_.HoldsMedia()) {
        if (transport_.IsPaused() && p_.list.Count() > 0) CMDPlayClick();
        return;
    }
    transport_.CMDPauseClick();
}

void Player::MenuPlayPause() {
    if (p_.list.Count() > 0) {
        CMDPauseClick();
        return;
    }
    OpenFiles(false);
    commands_.setEnabled("Stop", true);
}

void Player::MenuStop() {
    cmdStopClick();
    commands_.setEnabled("Stop", false);
}

void Player::MenuAddFiles() {
    // The files join as their probes finish: each one selects row 0 if nothing is selected by then.
    queueFiles(chooseFiles(), false, false, true);
    if (p_.list.SelectedItem() < 0) p_.list.setSelectedItem(0);
    if (playlist_.count() > 0)
        for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) commands_.setEnabled(key, true);
}

void Player::Exit() { menus_.closeMainWindow(); }

void Player::ShowOptions() {
    tolerant("leaving the always-on-top band", [&] { startup_.SetTopmost(false); });
    tolerant("showing the options", [&] { menus_.showOptions(); });
    tolerant("restoring always on top", [&] { startup_.SetTopmost(settings().AlwaysOnTop != 0); });
}

const Settings& Player::ReloadSettings() {
    tolerant("reading the settings", [&] { startup_.LoadConfigurations(); });
    return settings();
}

void Player::ApplyOptions(const Settings& edited) {
    std::optional<sys::FileError> error;
    tolerant("applying the options", [&] { error = startup_.ApplyOptions(edited); });
    if (error) logSkippedStep("saving the settings", error->message.c_str());
}

void Player::ShowAbout() {
    tolerant("leaving the always-on-top band", [&] { startup_.SetTopmost(false); });
    tolerant("showing the about box", [&] { p_.dialogs.showAbout(); });
    tolerant("restoring always on top", [&] { startup_.SetTopmost(settings().AlwaysOnTop != 0); });
}

void Player::HelpTopics() {
    const std::string page = startup_.environment().programFolder + kHelpPage;
    if (!menus_.openDocument(page))
        p_.messages.showMessage("The help could not be opened: " + page, common::MessageIcon::Exclamation,
                                "Korvel");
}

void Player::ChooseHistory(int k) {
    const HistoryEntry* entry = history_.entry(k);
    if (!entry) return;
    LoadThumb(HistoryCaption(*entry), entry->path, false, true);
}

void Player::cmdDVDClick() {
    tolerant("showing the disc menu", [&] { menus_.showDiscMenu(); });
    tolerant("listing the disc drives", [&] { discs_.RebuildDiscMenu(); });
}

void Player::OpenDisc(const std::string& root, const std::string& caption) {
    const std::string location = std::string(kDiscAddressPrefix) + root;
    try {
        transport_.cmdStopClick();
        transport_.RemoveVLCPlayer();
        transport_.AddVLCPLayer(startup_.engineOptions());
        p_.clock.wait(500);
        position_.ShowTimeLabel("LOADING...");
        playlist_.RemoveAll();
        playlist_.Append(caption, QImage(QString::fromStdString(startup_.environment().programFolder + "DVD.jpg")),
                         location, "Video DVD");
        playlist_.BuildOrder();
        if (p_.list.SelectedItem() < 0) p_.list.setSelectedItem(0);
        engine::EngineControl* engine = transport_.VLCPlayer();
        if (!engine) throw std::runtime_error("no engine control");
        const EngineOptions& options = startup_.engineOptions();
        engine->playlistAdd(location, caption, std::vector<std::string>(options.begin(), options.end()));
        p_.clock.wait(500);
        // The disc plays as it is: no window title, history or rate of its own.
        if (!(engine = transport_.VLCPlayer())) throw std::runtime_error("the engine control went");
        engine->playlistPlay();
        const PlaylistEntry* entry = playlist_.entryAt(0);
        setCurrent(root, entry ? entry->id : 0);
        transport_.enableMediaControl(MediaState::Playing);
    } catch (const std::exception& error) {
        logSkippedStep("opening a disc", error.what());
        discFailed();
    }
}

void Player::discFailed() {
    position_.ShowTimeLabel("");
    p_.messages.showMessage("Please insert a valid DVD.", common::MessageIcon::Critical, "Korvel");
}

void Player::entryEnded() {
    const PlaylistEntry* entry = currentEntry();
    const engine::EngineControl* engine = transport_.VLCPlayer();
    if (entry && IsDiscAddress(entry->path) && engine && engine->inputState() == engine::EngineState::Error) {
        // Stopped first, so that the failure is told once and no repeat or after-play step
        // follows it.
        transport_.cmdStopClick();
        discFailed();
        return;
    }
    playlist_.EndOfItem();
}

void Player::TakeSnapshot() { core::TakeSnapshot(transport_, currentEntry()); }

void Player::ShowMediaInfo() {
    const std::string& report = playlist_.lstMediaInfo(p_.list.SelectedItem());
    p_.messages.showMessage(report, common::MessageIcon::Information, "Korvel");
}

}  // namespace korvel::core
