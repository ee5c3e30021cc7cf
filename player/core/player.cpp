/*
 * Builds the rooms of the player, ties them to each other through references and callbacks, and
 * carries out the operations that need several of them together. A command comes in as a key, is
 * resolved against the table and run with the rooms as its context; files go in through the adding
 * queue, and a row is played through the transport. Events from the rooms come back through a
 * watch that compares the facts with the last announced ones and updates the menu states when they
 * differ. The current entry is remembered by path and id, not by row.
 */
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

// The callbacks capture this and reach rooms that are built later, as the transport's does with
// position_, so none of them may run during construction. facts() is called for announcedFacts_
// and reads the transport, position, playlist and after-play rooms, so that member has to stay
// declared after them.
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
          // With no current entry the sound-only fact is left empty, which is different from
          // false.
          const PlaylistEntry* entry = currentEntry();
          return ScreenSaverFacts{settings().DisableScreenSaver != 0, transport_.IsPlaying() && !transport_.IsStopped(),
                                  entry ? std::optional(IsSoundOnly(entry->report)) : std::nullopt};
      }),
      rooms_{*this,    transport_, position_,  playlist_, adding_, startup_,   history_,
             afterPlay_, discs_,   commands_, p_.list,   menus_,  p_.dialogs, p_.messages},
      announcedFacts_(facts()) {
    // announcedFacts_ is filled before the watch is subscribed, so an event caused by the first
    // states below finds nothing new in refreshPossible and returns.
    events_.subscribe(possibleWatch_);
    // The items that follow what is possible start in its first state.
    for (const CommandDescriptor& row : CommandTable())
        if (row.itemFollowsPossible) commands_.setEnabled(row.key, Holds(row.possible, announcedFacts_));
}

// The watch is destroyed before events_, and without this step events_ would keep a listener that
// no longer exists.
Player::~Player() { events_.unsubscribe(possibleWatch_); }

StartupResult Player::Load(const std::string& argumentsText) {
    afterPlay_.EnableShutdownPrivilege();
    // Before the start-up file can play, so that it joins the list of earlier runs.
    tolerant("loading the history", [&] { history_.LoadHistory(); });
    const StartupResult result = startup_.Load(argumentsText);
    // When start-up asks for the process to end, the drives are neither listed nor polled.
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

// The result speaks only for the key and its argument. It is not touched once the handler runs, so
// an error absorbed there still gives success to the caller. The handler gets command.arg because
// arg itself has been moved from.
CommandResult Player::Execute(std::string_view key, CommandArg arg) {
    ResolvedCommand command;
    CommandResult result = ResolveCommand(key, std::move(arg), command);
    if (!result) {
        logRefusedCommand(result.message.c_str());
        return result;
    }
    tolerant("a command", [&] { command.row->run(rooms_, command.arg); });
    return result;
}

// entries and orderEntries can differ for a while: appending a third entry gives 3 and 2 until the
// order is built again.
PlayerFacts Player::facts() const {
    PlayerFacts f;
    f.playing = transport_.IsPlaying();
    f.paused = paused();
    f.entries = playlist_.count();
    f.orderEntries = static_cast<int>(playlist_.lstSequence().entries.size());
    // Only whether there is a length counts, so a position that moves on does not make two sets of
    // facts differ.
    f.hasLength = position_.lengthMs() > 0;
    f.playMode = static_cast<int>(playlist_.playMode());
    f.repeatMode = static_cast<int>(playlist_.repeatMode());
    f.afterPlay = afterPlay_.AfterPlayAction();
    return f;
}

void Player::refreshPossible() {
    const PlayerFacts now = facts();
    if (now == announcedFacts_) return;
    // Stored before the states are set: setting one can be announced as commandChanged, which the
    // watch turns into another call of this method. That inner call finds equal facts and returns
    // instead of going round again.
    announcedFacts_ = now;
    for (const CommandDescriptor& row : CommandTable())
        if (row.itemFollowsPossible) commands_.setEnabled(row.key, Holds(row.possible, now));
    // Announced last, so that listeners who ask for a command's state already read the new one.
    events_.announce(&PlayerListener::availabilityChanged);
}

std::string Player::ShowOpenDialog(const std::string& title, const std::string& filter) {
    const std::string result = DialogResultText(p_.dialogs.showOpenDialog(title, filter, lastOpenFolder_));
    // A cancelled dialog gives an empty text and keeps the folder of the last real choice.
    if (!result.empty()) lastOpenFolder_ = FolderOfDialogResult(result);
    return result;
}

// Append is turned round into playFirst: false asks for the first chosen file to play, true only
// queues the files.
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

// requests is empty only while the first path is handled, so three paths with playFirst give true,
// false, false. The other two flags go on every request alike.
void Player::queueFiles(const std::vector<std::string>& paths, bool playFirst, bool fromOutside, bool selectFirst) {
    std::vector<AddRequest> requests;
    for (const std::string& path : paths)
        requests.push_back({FileNameOfPath(path), path, false, playFirst && requests.empty(), fromOutside, selectFirst});
    adding_.Add(std::move(requests));
}

void Player::LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay) {
    adding_.Add({{FileTitle, fileName, playOption, forcePlay}});
}

void Player::ShowPlaylist(bool shown) { events_.update(playlistShown_, shown, &PlayerListener::playlistShownChanged); }

// Looked up by id each time because rows shift when entries are removed. The result is null once
// the entry has left the list, and the pointer holds only until the list changes.
const PlaylistEntry* Player::currentEntry() const {
    const auto row = playlist_.rowOf(currentId_);
    return row ? playlist_.entryAt(*row) : nullptr;
}

// Path and id are both in place before the announcement, so a listener never sees one without the
// other.
void Player::setCurrent(const std::string& path, EntryId id) {
    currentFile_ = path;
    currentId_ = id;
    events_.announce(&PlayerListener::currentEntryChanged);
}

void Player::setCaption(const std::string& text) { events_.update(titleText_, text, &PlayerListener::captionChanged); }

// Modes 0 and 1 describe the selected row, not the current entry, so whoever plays a row selects
// it first. A value outside 0 to 2 leaves the caption as it was.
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
    if (!entry) return;
    // Comes first because the snapshot option, the location and the history step below all read
    // currentFile_.
    setCurrent(entry->path, entry->id);
    // Snapshots of each file go to a folder of their own; the engine takes its options when it
    // is created, so the option is set first.
    EngineOptions options = startup_.engineOptions();
    // options is a copy, so start-up's own options keep their value whatever file is played.
    options[2] = SnapshotPathOption(settings().SnapshotFolder, currentFile_);
    tolerant("creating the engine control", [&] { transport_.NewControl(options); });
    // Each step is guarded by itself: if the engine cannot be created or started, the caption,
    // history and position steps still run.
    tolerant("starting the engine", [&] {
        if (transport_.AddLocation(currentFile_, "", options)) transport_.PlayAdded();
    });
    tolerant("updating the caption", [&] { updateTitle(); });
    // A disc played again (Repeat All) is no file to reopen later.
    if (!IsDiscAddress(currentFile_))
        tolerant("recording the history", [&] { history_.AddToHistory(currentFile_, entry->title); });
    transport_.enableMediaControl(MediaState::Playing);
    position_.StartEntry();
    // Pending events may change the playlist, so entry, which points into it, is not read from
    // here on.
    for (int i = 0; i < 6; ++i) p_.clock.processPendingEvents();
    // False leaves the present mode alone; it does not end full screen.
    if (fullScreen) transport_.setFullScreen(true);
}

// An empty list turns play into opening files, a paused engine that still holds its media goes on,
// and in every other case the selected row starts from its beginning.
void Player::CMDPlayClick() {
    if (playlist_.count() <= 0) {
        OpenFiles(false);
        return;
    }
    if (paused() && transport_.HoldsMedia()) {
        transport_.Resume();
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
        // Here the player is stopped or the engine holds no media, so CMDPlayClick cannot take its
        // resume branch and starts the selected entry afresh. The count check keeps an empty list
        // from bringing up the open dialog.
        if (transport_.IsPaused() && playlist_.count() > 0) CMDPlayClick();
        return;
    }
    transport_.CMDPauseClick();
}

void Player::AddChosenFiles() {
    // The files join as their probes finish: each one selects row 0 if nothing is selected by then.
    queueFiles(chooseFiles(), false, false, true);
}

void Player::Exit() { menus_.closeMainWindow(); }

// If reading fails, the caller still gets the settings as they stand.
const Settings& Player::ReloadSettings() {
    tolerant("reading the settings", [&] { startup_.LoadConfigurations(); });
    return settings();
}

// Failures come in two ways: a thrown one is handled by tolerant, while a file error is returned
// and logged here.
void Player::ApplyOptions(const Settings& edited) {
    std::optional<sys::FileError> error;
    tolerant("applying the options", [&] { error = startup_.ApplyOptions(edited); });
    if (error) logSkippedStep("saving the settings", error->message.c_str());
}

void Player::SetLoadedOptions() { startup_.SetLoadedOptions(); }

// The old playlist is given up once RemoveAll has run. A failure after that leaves the disc as the
// only entry, while one in the steps before it leaves the list alone.
void Player::OpenDisc(const std::string& root, const std::string& caption) {
    const std::string location = std::string(kDiscAddressPrefix) + root;
    try {
        transport_.cmdStopClick();
        transport_.NewControl(startup_.engineOptions());
        p_.clock.wait(500);
        position_.ShowTimeLabel("LOADING...");
        playlist_.RemoveAll();
        playlist_.Append(caption, QImage(QString::fromStdString(startup_.environment().programFolder + "DVD.jpg")),
                         location, "Video DVD");
        playlist_.BuildOrder();
        if (p_.list.SelectedItem() < 0) p_.list.setSelectedItem(0);
        // AddLocation and PlayAdded report failure by returning false; throwing brings them to the
        // same handler as real exceptions, so the user gets one message.
        if (!transport_.AddLocation(location, caption, startup_.engineOptions()))
            throw std::runtime_error("no engine control");
        p_.clock.wait(500);
        // The disc plays as it is: no window title, history or rate of its own.
        if (!transport_.PlayAdded()) throw std::runtime_error("the engine control went");
        const PlaylistEntry* entry = playlist_.entryAt(0);
        // The current file is the bare root here, while the entry's path has the disc prefix.
        // entryEnded therefore tests the entry's path and not currentFile_.
        setCurrent(root, entry ? entry->id : 0);
        transport_.enableMediaControl(MediaState::Playing);
    } catch (const std::exception& error) {
        logSkippedStep("opening a disc", error.what());
        discFailed();
    }
}

// Serves both a failed opening and a disc that ends in an error; clearing the label first takes
// away the "LOADING..." text.
void Player::discFailed() {
    position_.ShowTimeLabel("");
    p_.messages.showMessage("Please insert a valid DVD.", common::MessageIcon::Critical, "Korvel");
}

void Player::entryEnded() {
    const PlaylistEntry* entry = currentEntry();
    // The state is read before anything stops the engine. Without an engine, or with the entry
    // already removed, the ordinary end step follows.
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

}  // namespace korvel::core
