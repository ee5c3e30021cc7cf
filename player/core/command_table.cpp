/*
 * Maps command keys to the handlers that carry them out, so that menus, keyboard, chrome buttons
 * and remote control share one table. ResolveCommand turns a key and its argument into a row: an
 * exact key first, then a numbered one such as "History3", whose number becomes the argument;
 * checkArgument then tests kind and range. The row's run gets the CommandContext and works through
 * the rooms in it. Chrome buttons take one more turn: runButton looks up the button's own key in
 * kButtons and hands it to Execute.
 */
#include "player/core/command_table.h"

#include "player/core/command_context.h"
#include "player/core/media_files.h"
#include "player/core/playlist_file.h"
#include "player/core/playlist_io.h"
#include "player/core/position_rules.h"
#include "player/core/snapshot.h"
#include "player/core/subtitle_files.h"
#include "player/core/tolerant.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <limits>

namespace korvel::core {

namespace {

using Ctx = CommandContext;
using Arg = CommandArg;

// These readers use std::get, which throws when the argument holds another kind. A handler may
// call them because ResolveCommand refuses an argument that does not match the row's ArgKind; a
// row's arg and the reader in its run must therefore be changed together.
int intOf(const Arg& arg) { return std::get<int>(arg); }
double numberOf(const Arg& arg) { return std::get<double>(arg); }
const std::string& textOf(const Arg& arg) { return std::get<std::string>(arg); }
EntryId entryOf(const Arg& arg) { return std::get<EntryId>(arg); }
const std::vector<std::string>& pathsOf(const Arg& arg) { return std::get<std::vector<std::string>>(arg); }
IntPair pairOf(const Arg& arg) { return std::get<IntPair>(arg); }

// In milliseconds. The help texts of seekForward and seekBack say "10 seconds" in words, so they
// have to follow a change here.
constexpr double kSeekStepMs = 10000;
constexpr int kVolumeStep = 5;
// The largest finite double, for rows whose number has no real upper limit: the range check then
// turns away only what is not finite or lies below the row's min.
constexpr double kLongest = std::numeric_limits<double>::max();

// The dialogs take the window out of the always-on-top band while they are shown.
template <typename Show>
void outOfTopmostBand(Ctx& c, const char* what, Show&& show) {
    // The three steps go to tolerant one at a time. In a single body, a dialog that throws would
    // skip the restoring step and leave the window out of the band.
    tolerant("leaving the always-on-top band", [&] { c.startup.SetTopmost(false); });
    tolerant(what, show);
    // The setting is read after show has returned, not before, so a value changed in the meantime,
    // for instance in the options dialog, is the one applied.
    tolerant("restoring always on top", [&] { c.startup.SetTopmost(c.startup.settings().AlwaysOnTop != 0); });
}

// Seeks by deltaMs from where the entry is, kept inside the entry.
void seekBy(Ctx& c, double deltaMs) {
    const double length = c.position.lengthMs();
    // A length of 0 stands for an entry whose length is not known, or for none at all. Going on
    // would clamp each target to 0 and throw the playback back to its start; a negative length
    // would break std::clamp, which needs its lower bound not above its upper one.
    if (length <= 0) return;
    // In an entry of 60000 ms, 10000 forward from 55000 gives 65000 and lands on 60000; 10000 back
    // from 4000 gives -6000 and lands on 0.
    c.position.SeekToTime(std::clamp(c.position.timeMs() + deltaMs, 0.0, length));
}

// The preview of the playing entry at a point of the bar.
void previewAt(Ctx& c, IntPair point) {
    const PlaylistEntry* entry = c.player.currentEntry();
    // Hover gets pointers into the current entry, not copies; both are null when the engine has
    // not been given an entry yet.
    c.preview.Hover(point.first, point.second,
                    {c.transport.IsPlaying(), entry ? &entry->path : nullptr, entry ? &entry->report : nullptr,
                     c.position.lengthMs()});
}

// Walks the speed ladder to the step nearest rate, so the engine, the rate label and the speed
// menus agree; only while something plays. A step that does not move ends the walk.
void setRate(Ctx& c, double rate) {
    // Zero and negative rates have to be turned away before log2, which would give minus infinity
    // or NaN for them, and no step of the ladder could then be the target.
    if (!c.transport.IsPlaying() || !std::isfinite(rate) || rate <= 0) return;
    // The steps are powers of two and "nearest" is judged by ratio: 1.4 has the logarithm 0.49,
    // rounds to 0 and gives 1; 1.5 has 0.58, rounds to 1 and gives 2; 3 gives 4. The clamp then
    // keeps the target on the ladder.
    const double target = std::clamp(std::exp2(std::round(std::log2(rate))), kSlowestRate, kFastestRate);
    // Comparing doubles with != works here because powers of two are held exactly, so a walk along
    // the ladder meets the target without a rounding error.
    while (c.position.rate() != target) {
        const double before = c.position.rate();
        if (before < target) c.position.IncreaseSpeed();
        else c.position.DecreaseSpeed();
        // Without this a step that leaves the rate as it was would repeat forever, since the
        // loop's condition could no longer change.
        if (c.position.rate() == before) break;
    }
}

// Plays the entry, as a double click on its row would, without hiding the playlist.
void playEntry(Ctx& c, EntryId id) {
    // The caller names the entry by id because rows move when the list changes; the row is looked
    // up only now. An id that has left the list does nothing.
    const auto row = c.playlist.rowOf(id);
    if (!row) return;
    c.list.setSelectedItem(*row);
    // Selection and order position are both moved to the row before it is played, so the list and
    // the play order already stand on this entry when PlayItem runs.
    c.playlist.SetOrderPosition(*row);
    c.player.PlayItem(*row, false);
}

void removeEntry(Ctx& c, EntryId id) {
    const auto row = c.playlist.rowOf(id);
    if (!row) return;
    // Removal works on the selected row; the user's own selection is put back afterwards.
    const int selected = c.list.SelectedItem();
    c.list.setSelectedItem(*row);
    // RemoveSelected takes no row and removes whatever is selected. If the list did not accept the
    // selection, going on would remove a different entry.
    if (c.list.SelectedItem() != *row) return;
    c.playlist.RemoveSelected();
    // Rows below the removed one have moved up by one: with row 5 selected and row 2 removed, 4 is
    // selected again; with row 1 selected and row 4 removed, 1 stays. If nothing was selected, or
    // the removed row itself was, the selection is left as RemoveSelected left it.
    if (selected >= 0 && selected != *row) c.list.setSelectedItem(selected > *row ? selected - 1 : selected);
}

// Files dropped on the video: the playable ones are added, the first plays at once. Subtitle
// files alone join the playing entry.
void dropOnVideo(Ctx& c, const std::vector<std::string>& paths) {
    // Keeps the order of the drop, which decides what "the first" is for AddFiles.
    std::vector<std::string> playable;
    for (const std::string& path : paths)
        if (IsMediaOrPlaylistFile(path)) playable.push_back(path);
    c.player.AddFiles(playable, true);
    // A mixed drop ends here: of film.mkv and film.srt only the video is passed on, and the
    // subtitle file is not loaded by this function.
    if (!playable.empty()) return;
    const auto subtitle = std::find_if(paths.begin(), paths.end(), [](const std::string& p) { return IsSubtitleFile(p); });
    // Of several subtitle files only the first in the drop is loaded; a drop with neither kind
    // does nothing more.
    if (subtitle != paths.end()) c.tracks.LoadSubtitleFile(*subtitle);
}

// The open dialog for a subtitle file, in the playing file's folder.
void chooseSubtitleFile(Ctx& c) {
    const PlaylistEntry* entry = c.player.currentEntry();
    // Keeps the last slash: "/films/a.mkv" has it at 6, so seven characters, "/films/", are taken.
    // A path without a slash gives npos, and npos + 1 is 0, so the folder comes out empty, the
    // same as with no current entry.
    const std::string folder = entry ? entry->path.substr(0, entry->path.rfind('/') + 1) : "";
    // Declared outside the lambda so that the choice outlives the guarded call; it stays empty if
    // the dialog gives no file or throws before the assignment.
    std::vector<std::string> chosen;
    outOfTopmostBand(c, "showing the open dialog", [&] {
        chosen = c.dialogs.showOpenDialog("Load Subtitle File", SubtitleFilesFilter(), folder);
    });
    if (!chosen.empty()) c.tracks.LoadSubtitleFile(chosen.front());
}

// The recent file of menu entry "History" + k: added when it is new, and played.
void openHistory(Ctx& c, int k) {
    // A slot that holds no entry gives null and the command does nothing. The two flags ask for no
    // full screen, but for playing the entry once it is in the list.
    if (const HistoryEntry* entry = c.history.entry(k)) c.player.LoadThumb(HistoryCaption(*entry), entry->path, false, true);
}

// A recent file by its path, titled as the history shows it, even if the list moved since the
// menu was made.
void openRecentFile(Ctx& c, const std::string& path) {
    const auto& entries = c.history.entries();
    // Searches by path, not by position, so the right title is found even after other files have
    // moved up in the history.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.path == path; });
    // A path that has dropped out of the history is still opened: a stand-alone entry with an
    // empty second field goes through HistoryCaption, so its title is made by the same function as
    // the others.
    c.player.LoadThumb(HistoryCaption(found != entries.end() ? *found : HistoryEntry{path, ""}), path, false, true);
}

// The menu bar's play/pause: with an empty playlist it opens files instead, and offers Stop.
void menuPlayPause(Ctx& c) {
    if (c.playlist.count() > 0) return c.player.CMDPauseClick();
    c.player.OpenFiles(false);
    // OpenFiles returns nothing, so the item is enabled whatever the dialog ended with.
    c.commands.setEnabled("Stop", true);
}

void menuStop(Ctx& c) {
    c.transport.cmdStopClick();
    // This is what sets the "Stop" key apart from "btnStop", which calls cmdStopClick alone and
    // leaves the menu item's state to others.
    c.commands.setEnabled("Stop", false);
}

void menuAddFiles(Ctx& c) {
    c.player.AddChosenFiles();
    // Moves the selection only when there is none, so a row the user has picked is kept.
    if (c.list.SelectedItem() < 0) c.list.setSelectedItem(0);
}

void helpTopics(Ctx& c) {
    // The two parts are joined without a separator, so one of them has to bring the slash between
    // folder and page.
    const std::string page = c.startup.environment().programFolder + kHelpPage;
    if (!c.menus.openDocument(page))
        c.messages.showMessage("The help could not be opened: " + page, common::MessageIcon::Exclamation, "Korvel");
}

void openDvdMenu(Ctx& c) {
    // Two guarded calls, not one: in a shared body a throw from showDiscMenu would skip the
    // listing of the drives.
    tolerant("showing the disc menu", [&] { c.menus.showDiscMenu(); });
    tolerant("listing the disc drives", [&] { c.discs.RebuildDiscMenu(); });
}

void showMediaInfo(Ctx& c) {
    // This is about the selected row, which need not be the entry that is playing. Without a
    // selection the list's negative row number is handed on to lstMediaInfo as it is.
    c.messages.showMessage(c.playlist.lstMediaInfo(c.list.SelectedItem()), common::MessageIcon::Information, "Korvel");
}

// A chrome button's press, release or click runs its row's key; a disabled button does nothing.
void runButton(Ctx& c, int button, std::string_view ButtonRow::*action) {
    // The argument check lets through every index from 0 to 23, also those that no button uses,
    // such as 3; for these FindButton gives null. An empty key means that the button has nothing
    // to do at this moment: Play acts on the click only, so its press and release end on the next
    // line.
    const ButtonRow* row = FindButton(static_cast<ChromeButton>(button));
    if (!row || (row->*action).empty() || c.commands.button(row->button) == ButtonState::Disabled) return;
    // Goes through Execute, not straight to the row's run, so a button's command takes the same
    // way as one given by key. The empty braces stand for "no argument", so the keys in kButtons
    // must belong to rows that take none.
    c.player.Execute(row->*action, {});
}

// Back to the beginning of the playing entry, which then is no longer one to resume.
void startOver(Ctx& c) {
    // The resume side is told only once the seek has succeeded; after a failed one the entry is
    // still where it was and its stored place still counts.
    if (c.position.SeekToTime(0)) c.resume.StartedOver();
}

// The highest hit index, 23. Row limits are inclusive, so the count itself, 24, would let through
// one index too many.
constexpr int kLastButton = kChromeButtonCount - 1;

// The rows. Menu-bar captions and accelerators are the menu bar's; a popup place names the
// popup item of the menu form that runs the command. Keys the menus name, spelled as they are;
// the project's own keys are camelCase, the chrome buttons' with the prefix "btn".
const std::array kCommands = std::to_array<CommandDescriptor>({
    // File
    {.key = "OpenFile", .run = [](Ctx& c, const Arg&) { c.player.OpenFiles(false); }, .places = kMenuBar | kPopup,
     .caption = "Open Media File...", .shortcut = "Ctrl+O", .help = "Open media files",
     .popup = {"mnuOpenFile", "Open Video File...", "Ctrl+O"}},
    {.key = "openDrive", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.discs.OpenDiscEntry(intOf(a)); },
     .places = kMenuBar | kPopup, .numbered = "DVDList", .max = 63},
    {.key = "openHistory", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { openHistory(c, intOf(a)); },
     .places = kMenuBar, .numbered = "History", .max = kHistorySlots - 1},
    {.key = "openRecentFile", .arg = ArgKind::Text, .run = [](Ctx& c, const Arg& a) { openRecentFile(c, textOf(a)); },
     .places = kPopup},
    // The dispatcher's keys of no menu item: they do nothing.
    {.key = "DVDList", .run = [](Ctx&, const Arg&) {}},
    {.key = "History", .run = [](Ctx&, const Arg&) {}},
    {.key = "Exit", .run = [](Ctx& c, const Arg&) { c.menus.closeMainWindow(); }, .places = kMenuBar | kPopup | kKey,
     .caption = "E&xit", .shortcut = "Ctrl+X", .keys = "Ctrl+Q", .help = "Exit", .popup = {"mnuExit", "", ""}},
    // Play
    {.key = "PlayPause", .run = [](Ctx& c, const Arg&) { menuPlayPause(c); }, .places = kMenuBar | kPopup,
     .caption = "Play/Pause", .shortcut = "Ctrl+P", .help = "Play or pause (with an empty playlist: open files)",
     .popup = {"mnuplay", "", "Ctrl+P"}},
    {.key = "Stop", .run = [](Ctx& c, const Arg&) { menuStop(c); }, .places = kMenuBar, .caption = "Stop",
     .shortcut = "Ctrl+S", .help = "Stop"},
    {.key = "PMNormal", .run = [](Ctx& c, const Arg&) { c.playlist.SetPlayMode(PlayMode::Normal); },
     .places = kMenuBar | kPopup, .caption = "&Normal", .popup = {"mnuPBNormal", "", ""}, .group = "playMode"},
    {.key = "PMContinuous", .run = [](Ctx& c, const Arg&) { c.playlist.SetPlayMode(PlayMode::Continuous); },
     .places = kMenuBar | kPopup, .caption = "&Continuous", .popup = {"mnuPBCont", "", ""}, .group = "playMode"},
    {.key = "PMShuffle", .run = [](Ctx& c, const Arg&) { c.playlist.SetPlayMode(PlayMode::Shuffle); },
     .places = kMenuBar | kPopup, .caption = "&Shuffle", .popup = {"mnuPBShuffle", "", ""}, .group = "playMode"},
    {.key = "setPlayMode", .arg = ArgKind::Int,
     .run = [](Ctx& c, const Arg& a) { c.playlist.SetPlayMode(static_cast<PlayMode>(intOf(a))); }, .places = kRemote,
     .max = 2},
    {.key = "RMNoRepeat", .run = [](Ctx& c, const Arg&) { c.playlist.SetRepeatMode(RepeatMode::None); },
     .places = kMenuBar | kPopup, .caption = "&No Repeat", .popup = {"mnuRMNoRepeat", "", ""}, .group = "repeatMode"},
    {.key = "RMSingleRepeat", .run = [](Ctx& c, const Arg&) { c.playlist.SetRepeatMode(RepeatMode::Single); },
     .places = kMenuBar | kPopup, .caption = "&Single Repeat", .popup = {"mnuRMSingleRepeat", "", ""},
     .group = "repeatMode"},
    {.key = "RMRepeatAll", .run = [](Ctx& c, const Arg&) { c.playlist.SetRepeatMode(RepeatMode::All); },
     .places = kMenuBar | kPopup, .caption = "&Repeat All", .popup = {"mnuRMRepeatAll", "", ""}, .group = "repeatMode"},
    {.key = "setRepeatMode", .arg = ArgKind::Int,
     .run = [](Ctx& c, const Arg& a) { c.playlist.SetRepeatMode(static_cast<RepeatMode>(intOf(a))); },
     .places = kRemote, .max = 2},
    {.key = "FullScreen", .run = [](Ctx& c, const Arg&) { c.transport.ToggleFullScreen(); },
     .places = kMenuBar | kPopup | kKey, .caption = "Full Screen", .shortcut = "Ctrl+F", .keys = "F11 Return Enter",
     .help = "Full screen on or off", .popup = {"mnufullscreen", "", "Ctrl+F"}, .possible = Possible::WhilePlaying},
    {.key = "leaveFullScreen", .run = [](Ctx& c, const Arg&) { c.transport.setFullScreen(false); },
     .places = kKey | kWindow, .keys = "Esc", .help = "Leave full screen"},
    // The speed items of the popup show their accelerators padded into the caption.
    {.key = "IncreaseSpeed", .run = [](Ctx& c, const Arg&) { c.position.IncreaseSpeed(); },
     .places = kMenuBar | kPopup, .caption = "Increase Speed", .shortcut = "Ctrl+Up", .help = "Increase speed",
     .popup = {"mnuincspeed", "Increase Speed                                    Ctrl+Up", ""},
     .possible = Possible::WhilePlaying},
    {.key = "DecreaseSpeed", .run = [](Ctx& c, const Arg&) { c.position.DecreaseSpeed(); },
     .places = kMenuBar | kPopup, .caption = "Decrease Speed", .shortcut = "Ctrl+Down", .help = "Decrease speed",
     .popup = {"mnudecSpeed", "Decrease Speed                                   Ctrl+Down", ""},
     .possible = Possible::WhilePlaying},
    {.key = "ResetSpeed", .run = [](Ctx& c, const Arg&) { c.position.ResetSpeed(); }, .places = kMenuBar | kPopup,
     .caption = "Reset Speed", .shortcut = "Ctrl+R", .help = "Reset speed", .popup = {"mnuresSpeed", "", "Ctrl+R"},
     .possible = Possible::WhilePlaying},
    {.key = "setRate", .arg = ArgKind::Number, .run = [](Ctx& c, const Arg& a) { setRate(c, numberOf(a)); },
     .places = kRemote, .possible = Possible::WhilePlaying, .max = kLongest},
    {.key = "Donothing", .run = [](Ctx& c, const Arg&) { c.afterPlay.DoAfter(0); }, .places = kMenuBar | kPopup,
     .caption = "Do nothing", .popup = {"mnuAfterPlaying(0)", "", ""}, .group = "afterPlay"},
    {.key = "ExitKorvel", .run = [](Ctx& c, const Arg&) { c.afterPlay.DoAfter(1); }, .places = kMenuBar | kPopup,
     .caption = "Exit Korvel", .popup = {"mnuAfterPlaying(1)", "", ""}, .group = "afterPlay"},
    {.key = "RestartTheComputer", .run = [](Ctx& c, const Arg&) { c.afterPlay.DoAfter(2); },
     .places = kMenuBar | kPopup, .caption = "Restart the Computer", .popup = {"mnuAfterPlaying(2)", "", ""},
     .group = "afterPlay"},
    {.key = "ShutdownTheComputer", .run = [](Ctx& c, const Arg&) { c.afterPlay.DoAfter(3); },
     .places = kMenuBar | kPopup, .caption = "Shutdown the Computer", .popup = {"mnuAfterPlaying(3)", "", ""},
     .group = "afterPlay"},
    {.key = "setAfterPlay", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.afterPlay.DoAfter(intOf(a)); },
     .max = 3},
    // The countdown box's buttons.
    {.key = "cancelCountdown", .run = [](Ctx& c, const Arg&) { c.afterPlay.CancelCountdown(); }, .places = kWindow},
    {.key = "countdownNow", .run = [](Ctx& c, const Arg&) { c.afterPlay.CountdownNow(); }, .places = kWindow},
    // PlayList
    {.key = "AddVideoFile", .run = [](Ctx& c, const Arg&) { menuAddFiles(c); }, .places = kMenuBar | kPopup,
     .caption = "Add Media File(s)...", .popup = {"mnuPlayListAdd", "", ""}},
    {.key = "Remove", .run = [](Ctx& c, const Arg&) { c.playlist.RemoveSelected(); }, .places = kMenuBar | kPopup | kKey,
     .caption = "Remove", .keys = "Del", .help = "Remove the selected entry from the playlist",
     .popup = {"mnuPlayListRemove", "", ""}, .possible = Possible::WithEntries, .itemFollowsPossible = true},
    {.key = "RemoveAll", .run = [](Ctx& c, const Arg&) { c.playlist.RemoveAll(); }, .places = kMenuBar | kPopup,
     .caption = "Remove All", .popup = {"mnuPlayListRemoveAll", "", ""}, .possible = Possible::WithEntries,
     .itemFollowsPossible = true},
    {.key = "Next", .run = [](Ctx& c, const Arg&) { c.playlist.cmdNextClick(); }, .places = kMenuBar | kPopup,
     .caption = "Next", .shortcut = "PgDown", .help = "Next entry",
     .popup = {"mnuNext", "Next                     PgDown", ""}, .possible = Possible::WithEntries,
     .itemFollowsPossible = true},
    {.key = "Previous", .run = [](Ctx& c, const Arg&) { c.playlist.cmdPreviousClick(); }, .places = kMenuBar | kPopup,
     .caption = "Previous", .shortcut = "PgUp", .help = "Previous entry",
     .popup = {"mnuPrev", "Previous               PgUp", ""}, .possible = Possible::WithEntries,
     .itemFollowsPossible = true},
    {.key = "playEntry", .arg = ArgKind::Entry, .run = [](Ctx& c, const Arg& a) { playEntry(c, entryOf(a)); },
     .places = kRemote | kWindow},
    {.key = "removeEntry", .arg = ArgKind::Entry, .run = [](Ctx& c, const Arg& a) { removeEntry(c, entryOf(a)); },
     .places = kRemote},
    // Files another program sent, the first played or none.
    {.key = "playFiles", .arg = ArgKind::Paths,
     .run = [](Ctx& c, const Arg& a) { c.player.AddFilesFromOutside(pathsOf(a), true); }, .places = kRemote},
    {.key = "addFiles", .arg = ArgKind::Paths,
     .run = [](Ctx& c, const Arg& a) { c.player.AddFilesFromOutside(pathsOf(a), false); }, .places = kRemote},
    {.key = "CancelAdding", .run = [](Ctx& c, const Arg&) { c.adding.Cancel(); }, .places = kWindow},
    {.key = "OpenPlaylist", .run = [](Ctx& c, const Arg&) { OpenPlaylistFile(c); }, .places = kMenuBar | kPopup,
     .caption = "Open Playlist...", .shortcut = "Ctrl+L", .help = "Open a playlist file (M3U8, M3U or XSPF)",
     .popup = {"mnuOpenPlaylist", "", "Ctrl+L"}},
    {.key = "SavePlaylist", .run = [](Ctx& c, const Arg&) { SavePlaylistFile(c); }, .places = kMenuBar | kPopup | kKey,
     .caption = "Save Playlist...", .keys = "Ctrl+Shift+S", .help = "Save the playlist as an M3U8 or XSPF file",
     .popup = {"mnuSavePlaylist", "", "Ctrl+Shift+S"}, .possible = Possible::WithEntries, .itemFollowsPossible = true},
    // Tools and Help
    {.key = "Options",
     .run = [](Ctx& c, const Arg&) { outOfTopmostBand(c, "showing the options", [&] { c.menus.showOptions(); }); },
     .places = kMenuBar | kPopup, .caption = "Options", .popup = {"mnuSettings", "&Options...", ""}},
    {.key = "About",
     .run = [](Ctx& c, const Arg&) { outOfTopmostBand(c, "showing the about box", [&] { c.dialogs.showAbout(); }); },
     .places = kMenuBar | kPopup, .caption = "&About", .popup = {"mnuAbout", "", ""}},
    {.key = "HelpTopics", .run = [](Ctx& c, const Arg&) { helpTopics(c); }, .places = kMenuBar | kPopup,
     .caption = "&Help Topics", .shortcut = "F1", .help = "This help", .popup = {"mnuHelp", "Help Topics", "F1"}},
    // The disc menu's opening, and the keys every player has.
    {.key = "rescanDiscs", .run = [](Ctx& c, const Arg&) { c.discs.RebuildDiscMenu(); }, .places = kWindow},
    {.key = "openDvdMenu", .run = [](Ctx& c, const Arg&) { openDvdMenu(c); }, .places = kButton,
     .help = "Play a disc: the menu of the disc drives"},
    {.key = "seekForward", .run = [](Ctx& c, const Arg&) { seekBy(c, kSeekStepMs); }, .places = kKey, .keys = "Right",
     .help = "Forward 10 seconds"},
    {.key = "seekBack", .run = [](Ctx& c, const Arg&) { seekBy(c, -kSeekStepMs); }, .places = kKey, .keys = "Left",
     .help = "Back 10 seconds"},
    {.key = "seekBy", .arg = ArgKind::Number, .run = [](Ctx& c, const Arg& a) { seekBy(c, numberOf(a)); },
     .places = kRemote, .possible = Possible::WhileSeekable, .min = -kLongest, .max = kLongest},
    {.key = "seekTo", .arg = ArgKind::Number, .run = [](Ctx& c, const Arg& a) { c.position.SeekToTime(numberOf(a)); },
     .places = kRemote, .possible = Possible::WhileSeekable, .max = kLongest},
    {.key = "volumeUp", .run = [](Ctx& c, const Arg&) { c.transport.setVolume(c.transport.volume() + kVolumeStep); },
     .places = kKey, .keys = "Up", .help = "Louder"},
    {.key = "volumeDown", .run = [](Ctx& c, const Arg&) { c.transport.setVolume(c.transport.volume() - kVolumeStep); },
     .places = kKey, .keys = "Down", .help = "Quieter"},
    {.key = "setVolume", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.transport.setVolume(intOf(a)); },
     .places = kRemote, .max = 100},
    {.key = "setMute", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.transport.setMuted(intOf(a) != 0); },
     .max = 1},
    {.key = "SnapShot",
     .run = [](Ctx& c, const Arg&) { TakeSnapshot(c.transport, c.player.currentEntry()); }, .places = kKey,
     .keys = "S",
     .help = "Snapshot: the picture of the video goes as a PNG into a folder named after the file, under the "
             "snapshot folder of the options"},
    {.key = "startOver", .run = [](Ctx& c, const Arg&) { startOver(c); }, .places = kMenuBar | kKey,
     .caption = "Start Over", .keys = "Home", .help = "Start the playing file over from its beginning",
     .possible = Possible::WhileSeekable, .itemFollowsPossible = true},
    // The playing entry's tracks: the menus' numbered items ("SubtitleTrack0" is Off), the keys
    // that step through them, and subtitle files by hand or dropped.
    {.key = "selectSubtitle", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.tracks.SelectSubtitle(intOf(a)); },
     .places = kMenuBar | kPopup, .group = "subtitleTrack", .numbered = "SubtitleTrack", .max = 999},
    {.key = "selectAudioTrack", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.tracks.SelectAudio(intOf(a)); },
     .places = kMenuBar | kPopup, .group = "audioTrack", .numbered = "AudioTrack", .max = 999},
    {.key = "cycleSubtitles", .run = [](Ctx& c, const Arg&) { c.tracks.CycleSubtitles(); }, .places = kKey,
     .keys = "V", .help = "Next subtitle track; after the last, subtitles off", .possible = Possible::WithSubtitles},
    {.key = "cycleAudioTracks", .run = [](Ctx& c, const Arg&) { c.tracks.CycleAudio(); }, .places = kKey,
     .keys = "B", .help = "Next audio track", .possible = Possible::WithAudioChoice},
    {.key = "LoadSubtitle", .run = [](Ctx& c, const Arg&) { chooseSubtitleFile(c); },
     .places = kMenuBar | kPopup | kKey, .caption = "Load subtitle file...", .keys = "Shift+V",
     .help = "Load a subtitle file for the playing file", .popup = {"mnuLoadSubtitle", "", "Shift+V"},
     .possible = Possible::WhilePausable, .itemFollowsPossible = true},
    {.key = "loadSubtitleFile", .arg = ArgKind::Text,
     .run = [](Ctx& c, const Arg& a) { c.tracks.LoadSubtitleFile(textOf(a)); }, .places = kWindow},
    // The chrome buttons.
    {.key = "btnPlay", .run = [](Ctx& c, const Arg&) { c.player.CMDPlayClick(); }, .places = kButton | kRemote,
     .help = "Play the selected entry", .possible = Possible::WithEntries},
    {.key = "btnPause", .run = [](Ctx& c, const Arg&) { c.player.CMDPauseClick(); },
     .places = kButton | kKey | kRemote, .keys = "Space", .help = "Play or pause", .possible = Possible::WhilePausable},
    {.key = "btnStop", .run = [](Ctx& c, const Arg&) { c.transport.cmdStopClick(); },
     .places = kButton | kPopup | kRemote, .help = "Stop", .popup = {"mnustop", "Stop", "Ctrl+S"},
     .possible = Possible::WhilePlaying},
    {.key = "btnPrevious", .run = [](Ctx& c, const Arg&) { c.playlist.cmdPreviousClick(); },
     .places = kButton | kRemote, .help = "Previous entry", .possible = Possible::WhileStepping},
    {.key = "btnNext", .run = [](Ctx& c, const Arg&) { c.playlist.cmdNextClick(); }, .places = kButton | kRemote,
     .help = "Next entry", .possible = Possible::WhileStepping},
    {.key = "btnRewindStart", .run = [](Ctx& c, const Arg&) { c.position.RewindMouseDown(); }, .places = kButton,
     .help = "Rewind while held"},
    {.key = "btnRewindEnd", .run = [](Ctx& c, const Arg&) { c.position.RewindMouseUp(); }, .places = kButton},
    {.key = "btnFastForwardStart", .run = [](Ctx& c, const Arg&) { c.position.cmdffMouseDown(); }, .places = kButton,
     .help = "Fast forward while held"},
    {.key = "btnFastForwardEnd", .run = [](Ctx& c, const Arg&) { c.position.cmdffMouseUp(); }, .places = kButton},
    {.key = "btnMediaInfo", .run = [](Ctx& c, const Arg&) { showMediaInfo(c); }, .places = kButton,
     .help = "The stream information of the selected entry"},
    {.key = "btnFullScreen", .run = [](Ctx& c, const Arg&) { c.transport.cmdFulScreenClick(); }, .places = kButton,
     .help = "Full screen on or off"},
    {.key = "btnPlaylist", .run = [](Ctx& c, const Arg&) { c.player.ShowPlaylist(!c.player.playlistShown()); },
     .places = kButton, .help = "Show or hide the playlist"},
    {.key = "btnMute", .run = [](Ctx& c, const Arg&) { c.transport.setMuted(!c.transport.IsMuted()); },
     .places = kButton | kKey, .keys = "M", .help = "Sound off or on"},
    {.key = "buttonPress", .arg = ArgKind::Int,
     .run = [](Ctx& c, const Arg& a) { runButton(c, intOf(a), &ButtonRow::onPress); }, .places = kWindow,
     .max = kLastButton},
    {.key = "buttonRelease", .arg = ArgKind::Int,
     .run = [](Ctx& c, const Arg& a) { runButton(c, intOf(a), &ButtonRow::onRelease); }, .places = kWindow,
     .max = kLastButton},
    {.key = "buttonClick", .arg = ArgKind::Int,
     .run = [](Ctx& c, const Arg& a) { runButton(c, intOf(a), &ButtonRow::onClick); }, .places = kWindow,
     .max = kLastButton},
    // The window's own gestures: bars pressed at a point (x, width), the list, drops, the window's
    // size and place, and a file handed over by a second start.
    {.key = "progressPress", .arg = ArgKind::Pair,
     .run = [](Ctx& c, const Arg& a) { c.position.ProgressLeftButton(pairOf(a).first, pairOf(a).second); },
     .places = kWindow},
    {.key = "progressOtherPress", .arg = ArgKind::Pair,
     .run = [](Ctx& c, const Arg& a) { c.position.ProgressOtherButton(pairOf(a).first, pairOf(a).second); },
     .places = kWindow},
    {.key = "volumeSlider", .arg = ArgKind::Pair,
     .run = [](Ctx& c, const Arg& a) { c.transport.VolumeSliderAt(pairOf(a).first, pairOf(a).second); },
     .places = kWindow},
    {.key = "listClick", .run = [](Ctx& c, const Arg&) { c.playlist.Click(); }, .places = kWindow},
    {.key = "listDoubleClick", .run = [](Ctx& c, const Arg&) { c.playlist.DblClick(); }, .places = kWindow},
    {.key = "dropOnList", .arg = ArgKind::Paths, .run = [](Ctx& c, const Arg& a) { c.playlist.OLEDragDrop(pathsOf(a)); },
     .places = kWindow},
    {.key = "dropOnVideo", .arg = ArgKind::Paths, .run = [](Ctx& c, const Arg& a) { dropOnVideo(c, pathsOf(a)); },
     .places = kWindow},
    {.key = "rememberSize", .arg = ArgKind::Pair,
     .run = [](Ctx& c, const Arg& a) { c.startup.RememberWindowSize(pairOf(a).first, pairOf(a).second); },
     .places = kWindow},
    {.key = "rememberPosition", .run = [](Ctx& c, const Arg&) { c.startup.RememberWindowPosition(); },
     .places = kWindow},
    {.key = "handOver", .arg = ArgKind::Text, .run = [](Ctx& c, const Arg& a) { c.startup.CommandTextChanged(textOf(a)); },
     .places = kWindow},
    // The pointer over the progress bar at a point (x, width), and off it again.
    {.key = "progressHover", .arg = ArgKind::Pair, .run = [](Ctx& c, const Arg& a) { previewAt(c, pairOf(a)); },
     .places = kWindow},
    {.key = "progressLeave", .run = [](Ctx& c, const Arg&) { c.preview.Leave(); }, .places = kWindow},
    // The options dialog's choice whether files start where they were left.
    {.key = "setResume", .arg = ArgKind::Int, .run = [](Ctx& c, const Arg& a) { c.resume.setEnabled(intOf(a) != 0); },
     .places = kWindow, .max = 1},
});

// The columns are the button, the keys for press, release and click, and the button's label.
// Rewind and Fast Forward run while held, so they have a start and an end key but no click; the
// others with a command act on the click. Minimize, Maximize and Close have no keys, so runButton
// does nothing for them. Each key has to match a row of kCommands letter for letter; nothing
// checks this when the program is built.
const std::array kButtons = std::to_array<ButtonRow>({
    {ChromeButton::Play, "", "", "btnPlay", "Play"},
    {ChromeButton::Pause, "", "", "btnPause", "Pause"},
    {ChromeButton::Stop, "", "", "btnStop", "Stop"},
    {ChromeButton::Previous, "", "", "btnPrevious", "Previous"},
    {ChromeButton::Rewind, "btnRewindStart", "btnRewindEnd", "", "Rewind"},
    {ChromeButton::Next, "", "", "btnNext", "Next"},
    {ChromeButton::FastForward, "btnFastForwardStart", "btnFastForwardEnd", "", "Fast Forward"},
    {ChromeButton::MediaInfo, "", "", "btnMediaInfo", "Media Information"},
    {ChromeButton::FullScreen, "", "", "btnFullScreen", "Full Screen"},
    {ChromeButton::Playlist, "", "", "btnPlaylist", "Playlist"},
    {ChromeButton::Dvd, "", "", "openDvdMenu", "DVD"},
    {ChromeButton::Open, "", "", "OpenFile", "Open"},
    {ChromeButton::Sound, "", "", "btnMute", "Mute"},
    {ChromeButton::Minimize, "", "", "", "Minimize"},
    {ChromeButton::Maximize, "", "", "", "Maximize"},
    {ChromeButton::Close, "", "", "", "Close"},
});

// Builds a failing result; a default-made CommandResult, as checkArgument and ResolveCommand
// return at their end, counts as success.
CommandResult refused(CommandStatus status, std::string message) { return {status, std::move(message)}; }

// The number after a numbered row's stem ("History3" gives 3); none when key is not one.
std::optional<int> numberAfter(std::string_view key, std::string_view stem) {
    // Rows that are not numbered have an empty stem, which would otherwise match a bare "12". At
    // most three characters may follow the stem, so the value stays below 1000 and cannot
    // overflow; that is also why the track rows end at 999.
    if (stem.empty() || key.size() <= stem.size() || key.size() > stem.size() + 3 || key.substr(0, stem.size()) != stem)
        return std::nullopt;
    const std::string_view digits = key.substr(stem.size());
    // Gives each item one spelling only: "History0" and "History3" are accepted, "History03" is
    // not.
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number has to reach the end of the key, so "History3x" is no match. from_chars also
    // reads a leading minus: "History-1" gives -1 here, and it is the row's range that then
    // decides.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Whether the argument is of the row's kind (a whole number serves where a number is asked)
// and within its range.
CommandResult checkArgument(const CommandDescriptor& row, CommandArg& arg) {
    const auto wrong = [&] {
        return refused(CommandStatus::BadArgument,
                       std::string(row.key) + " takes " + std::string(ArgKindName(row.arg)));
    };
    const auto outOfRange = [&] { return refused(CommandStatus::BadArgument, std::string(row.key) + ": argument out of range"); };
    // Changes the caller's argument in place, so the handler finds a double: setRate given the
    // whole number 2 runs with 2.0. The other way round is refused, since a row that asks for a
    // whole number does not take 2.0.
    if (row.arg == ArgKind::Number && std::holds_alternative<int>(arg)) arg = static_cast<double>(std::get<int>(arg));
    // Compares the kind's number with the position of the variant's active alternative. ArgKind
    // and CommandArg must therefore list their kinds in the same order, and a new kind goes into
    // both at the same place. For a row without an argument this also refuses one that was given.
    if (static_cast<std::size_t>(row.arg) != arg.index()) return wrong();
    // Both limits are inclusive: setVolume takes 100 and refuses 101. Only whole and other numbers
    // have a range; the two values of a pair, entry ids, texts and paths reach the handler
    // unchecked.
    if (row.arg == ArgKind::Int && (intOf(arg) < row.min || intOf(arg) > row.max)) return outOfRange();
    // The isfinite test is needed besides the limits: NaN compares false with both of them and
    // would slip through.
    if (row.arg == ArgKind::Number &&
        (!std::isfinite(numberOf(arg)) || numberOf(arg) < row.min || numberOf(arg) > row.max))
        return outOfRange();
    return {};
}

}  // namespace

// The span looks into a constant array that lives as long as the program, so callers may keep
// pointers to its rows, as ResolvedCommand does.
std::span<const CommandDescriptor> CommandTable() { return kCommands; }

// Splits the row's blank-separated key list, so "F11 Return Enter" gives three entries. The
// spellings returned are views into the row's own text, not copies.
std::vector<RowKey> KeysOf(const CommandDescriptor& row) {
    std::vector<RowKey> keys;
    for (std::string_view rest = row.keys; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        // With no blank left, space is npos and substr takes the whole rest, which is then emptied
        // to end the loop.
        const std::string_view spelled = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        // Two blanks in a row, or one at the front, leave an empty piece, which is no key.
        if (spelled.empty()) continue;
        // A spelling may carry a number after its last "@": "X@5" gives the key "X" with 5. The
        // conditions below want text on both sides, so "@" alone or "Ctrl+@" remains an ordinary
        // key.
        const std::size_t at = spelled.rfind('@');
        std::optional<int> number;
        if (at != std::string_view::npos && at > 0 && at + 1 < spelled.size()) {
            int value = 0;
            const char* end = spelled.data() + spelled.size();
            // The number counts only if it reaches the end of the spelling; "X@5y" is kept whole
            // and gets none.
            if (std::from_chars(spelled.data() + at + 1, end, value).ptr == end) number = value;
        }
        keys.push_back({number ? spelled.substr(0, at) : spelled, number});
    }
    return keys;
}
std::span<const ButtonRow> ButtonTable() { return kButtons; }

// The match is exact, capitals included, and the first row wins, so a second row with the same key
// would never be reached. Gives null for an unknown key; numbered keys such as "History3" are not
// found here, only by ResolveCommand.
const CommandDescriptor* FindCommand(std::string_view key) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandDescriptor& row) { return row.key == key; });
    return found == kCommands.end() ? nullptr : &*found;
}

// resolved is written only on success; after a refusal it still holds what the caller had in it,
// so the result has to be looked at first.
CommandResult ResolveCommand(std::string_view key, CommandArg arg, ResolvedCommand& resolved) {
    const CommandDescriptor* row = FindCommand(key);
    if (!row) {
        // Reached only when no row has the key itself, so "History" finds its own row, which does
        // nothing, while "History3" becomes openHistory with 3 and "SubtitleTrack0" becomes
        // selectSubtitle with 0.
        for (const CommandDescriptor& candidate : kCommands) {
            const auto number = numberAfter(key, candidate.numbered);
            if (!number) continue;
            // The number in the key is the argument, so a second one from the caller would leave
            // open which of the two is meant.
            if (!std::holds_alternative<std::monostate>(arg))
                return refused(CommandStatus::BadArgument, std::string(key) + " takes no argument");
            row = &candidate;
            arg = *number;
            break;
        }
    }
    if (!row) return refused(CommandStatus::UnknownCommand, "no command has the key \"" + std::string(key) + "\"");
    // Numbers taken from a key are checked like any others: "DVDList64" matches the stem of
    // openDrive but exceeds its limit of 63, so it is refused as a bad argument, not as an unknown
    // command.
    if (CommandResult checked = checkArgument(*row, arg); !checked) return checked;
    resolved = {row, std::move(arg)};
    return {};
}

// Looks at the condition of the row alone and checks no argument. Unknown keys give false, and so
// do numbered ones, because FindCommand compares whole keys.
bool IsPossible(std::string_view key, const PlayerFacts& facts) {
    const CommandDescriptor* row = FindCommand(key);
    return row && Holds(row->possible, facts);
}

// Gives null for pieces of the chrome that have no row, such as the title bar and the application
// icon, as well as for unused indexes; callers must test for it.
const ButtonRow* FindButton(ChromeButton button) {
    const auto found =
        std::find_if(kButtons.begin(), kButtons.end(), [&](const ButtonRow& row) { return row.button == button; });
    return found == kButtons.end() ? nullptr : &*found;
}

// The wording has to fit behind "takes" in checkArgument's message, as in "setVolume takes a whole
// number".
std::string_view ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "a whole number";
        case ArgKind::Number: return "a number";
        case ArgKind::Text: return "a text";
        case ArgKind::Entry: return "an entry id";
        case ArgKind::Paths: return "a list of files";
        case ArgKind::Pair: return "two whole numbers";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

}  // namespace korvel::core
