#include "player/core/command_table.h"

#include "player/core/player.h"

#include <algorithm>
#include <array>

namespace korvel::core {

namespace {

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
