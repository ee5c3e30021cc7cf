#include "player/core/command_table.h"

#include "player/core/player.h"

#include <algorithm>
#include <array>

namespace korvel::core {

namespace {

template <int K>
void chooseHistory(Player& p) { p.ChooseHistory(K); }
template <int K>
void openDiscEntry(Player& p) { p.OpenDiscEntry(K); }
template <int A>
void doAfter(Player& p) { p.DoAfter(A); }
void nothing(Player&) {}

constexpr double kSeekStepMs = 10000;
constexpr int kVolumeStep = 5;

const std::array kCommands = std::to_array<CommandRow>({
    {"OpenFile", [](Player& p) { p.OpenFiles(false); }},
    {"AddVideoFile", [](Player& p) { p.MenuAddFiles(); }},
    {"PlayPause", [](Player& p) { p.MenuPlayPause(); }},
    {"Stop", [](Player& p) { p.MenuStop(); }},
    {"PMNormal", [](Player& p) { p.SetPlayMode(PlayMode::Normal); }},
    {"PMContinuous", [](Player& p) { p.SetPlayMode(PlayMode::Continuous); }},
    {"PMShuffle", [](Player& p) { p.SetPlayMode(PlayMode::Shuffle); }},
    {"RMNoRepeat", [](Player& p) { p.SetRepeatMode(RepeatMode::None); }},
    {"RMSingleRepeat", [](Player& p) { p.SetRepeatMode(RepeatMode::Single); }},
    {"RMRepeatAll", [](Player& p) { p.SetRepeatMode(RepeatMode::All); }},
    {"FullScreen", [](Player& p) { p.ToggleFullScreen(); }},
    {"IncreaseSpeed", [](Player& p) { p.IncreaseSpeed(); }},
    {"DecreaseSpeed", [](Player& p) { p.DecreaseSpeed(); }},
    {"ResetSpeed", [](Player& p) { p.ResetSpeed(); }},
    {"Remove", [](Player& p) { p.RemoveSelected(); }},
    {"RemoveAll", [](Player& p) { p.RemoveAll(); }},
    {"Next", [](Player& p) { p.Next(); }},
    {"Previous", [](Player& p) { p.Previous(); }},
    {"CancelAdding", [](Player& p) { p.CancelAdding(); }},
    {"About", [](Player& p) { p.ShowAbout(); }},
    {"Exit", [](Player& p) { p.Exit(); }},
    {"Options", [](Player& p) { p.ShowOptions(); }},
    {"HelpTopics", [](Player& p) { p.HelpTopics(); }},
    {"Donothing", doAfter<0>},
    {"ExitKorvel", doAfter<1>},
    {"RestartTheComputer", doAfter<2>},
    {"ShutdownTheComputer", doAfter<3>},
    // Keys no menu item has: the drive and file entries carry their number.
    {"DVDList", nothing},
    {"History", nothing},
    {"DVDList0", openDiscEntry<0>},
    {"DVDList1", openDiscEntry<1>},
    {"DVDList2", openDiscEntry<2>},
    {"DVDList3", openDiscEntry<3>},
    {"DVDList4", openDiscEntry<4>},
    {"DVDList5", openDiscEntry<5>},
    {"History0", chooseHistory<0>},
    {"History1", chooseHistory<1>},
    {"History2", chooseHistory<2>},
    {"History3", chooseHistory<3>},
    {"History4", chooseHistory<4>},
    {"History5", chooseHistory<5>},
    {"History6", chooseHistory<6>},
    {"History7", chooseHistory<7>},
    {"History8", chooseHistory<8>},
    {"History9", chooseHistory<9>},
    {"History10", chooseHistory<10>},
    // The disc menu opening, and the keys every player has.
    {"rescanDiscs", [](Player& p) { p.RebuildDiscMenu(); }},
    {"openDvdMenu", [](Player& p) { p.cmdDVDClick(); }},
    {"seekForward", [](Player& p) { p.SeekBy(kSeekStepMs); }},
    {"seekBack", [](Player& p) { p.SeekBy(-kSeekStepMs); }},
    {"volumeUp", [](Player& p) { p.setVolume(p.transport().volume() + kVolumeStep); }},
    {"volumeDown", [](Player& p) { p.setVolume(p.transport().volume() - kVolumeStep); }},
    {"SnapShot", [](Player& p) { p.TakeSnapshot(); }},
    // The chrome buttons.
    {"play", [](Player& p) { p.CMDPlayClick(); }},
    {"pause", [](Player& p) { p.CMDPauseClick(); }},
    {"stop", [](Player& p) { p.cmdStopClick(); }},
    {"previous", [](Player& p) { p.Previous(); }},
    {"next", [](Player& p) { p.Next(); }},
    {"rewindStart", [](Player& p) { p.RewindMouseDown(); }},
    {"rewindEnd", [](Player& p) { p.RewindMouseUp(); }},
    {"fastForwardStart", [](Player& p) { p.cmdffMouseDown(); }},
    {"fastForwardEnd", [](Player& p) { p.cmdffMouseUp(); }},
    {"mediaInfo", [](Player& p) { p.ShowMediaInfo(); }},
    {"fullScreen", [](Player& p) { p.cmdFulScreenClick(); }},
    {"leaveFullScreen", [](Player& p) { p.setFullScreen(false); }},
    {"togglePlaylist", [](Player& p) { p.ShowPlaylist(!p.playlistShown()); }},
    {"mute", [](Player& p) { p.setMuted(!p.transport().IsMuted()); }},
});

const std::array kButtons = std::to_array<ButtonRow>({
    {ChromeButton::Play, "", "", "play"},
    {ChromeButton::Pause, "", "", "pause"},
    {ChromeButton::Stop, "", "", "stop"},
    {ChromeButton::Previous, "", "", "previous"},
    {ChromeButton::Rewind, "rewindStart", "rewindEnd", ""},
    {ChromeButton::Next, "", "", "next"},
    {ChromeButton::FastForward, "fastForwardStart", "fastForwardEnd", ""},
    {ChromeButton::MediaInfo, "", "", "mediaInfo"},
    {ChromeButton::FullScreen, "", "", "fullScreen"},
    {ChromeButton::Playlist, "", "", "togglePlaylist"},
    {ChromeButton::Dvd, "", "", "openDvdMenu"},
    {ChromeButton::Open, "", "", "OpenFile"},
    {ChromeButton::Sound, "", "", "mute"},
});

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }
std::span<const ButtonRow> ButtonTable() { return kButtons; }

const CommandRow* FindCommand(std::string_view key) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandRow& row) { return row.key == key; });
    return found == kCommands.end() ? nullptr : &*found;
}

const ButtonRow* FindButton(ChromeButton button) {
    const auto found =
        std::find_if(kButtons.begin(), kButtons.end(), [&](const ButtonRow& row) { return row.button == button; });
    return found == kButtons.end() ? nullptr : &*found;
}

}  // namespace korvel::core
