#include "player/core/player.h"

#include "player/core/media_files.h"
#include "player/core/open_dialog.h"
#include "player/common/rounding.h"
#include "player/core/settings/settings_file.h"
#include "player/common/text.h"

#include <algorithm>
#include <exception>

namespace korvel::core {

namespace {
// Every step of start-up and shutdown is tolerant: a step that fails is skipped.
template <typename Step>
void tolerant(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

// The window's start-up size and smallest size, in pixels.
constexpr int kStartWidthPx = 388;
constexpr int kStartHeightPx = 515;
constexpr int kMinimumSizePx = 370;
}  // namespace

Player::Player(PlayerPorts ports, PlayerEnvironment environment)
    : p_(ports),
      env_(std::move(environment)),
      transport_(p_.engines, p_.view, p_.clock),
      position_(transport_, p_.view, p_.clock, [this] { playlist_.EndOfItem(); }),
      playlist_(p_.list, p_.view, *this, settings_.PlayMode, settings_.RepeatMode) {}

SettingsDefaults Player::defaults() const {
    const ScreenMetrics screen = p_.view.screen();
    return SettingsDefaults{env_.desktopFolder, env_.picturesFolder, screen.twipsPerPixelX,
                            screen.twipsPerPixelY, screen.widthPx, screen.heightPx};
}

StartupResult Player::Load(const std::string& argumentsText) {
    playOnAdd_ = true;
    startupInProgress_ = true;

    tolerant([&] { InitializePlayer(); });
    tolerant([&] { LoadConfigurations(); });
    // Without a remembered position the window opens in the middle of the screen.
    if (settings_.RememberLastPos == 0) tolerant([&] { centreWindow(); });
    tolerant([&] { transport_.enableMediaControl(MediaState::Stopped); });
    tolerant([&] { applyPlayMode(); });
    tolerant([&] { applyRepeatMode(); });

    const CommandLine commandLine = ParseCommandLine(argumentsText);
    playOnAdd_ = commandLine.playOnAdd;
    const bool fileUsable = FileExists(commandLine.startupFile) && IsSupportedMediaFile(commandLine.startupFile);

    // The decision and the records are one step across processes, so that of starts at the
    // same moment exactly one becomes the running player.
    const bool locked = p_.channel.lock();
    const InstanceDecision decision = DecideSingleInstance(ReadInstanceRecords(p_.store), settings_.UseNewInstance,
                                                           commandLine, fileUsable, p_.channel);
    if (decision == InstanceDecision::End) {
        if (locked) p_.channel.unlock();
        return {true, 0};
    }
    if (decision == InstanceDecision::ContinueAlone) startupInProgress_ = false;
    tolerant([&] { WriteInstanceRecords(p_.store, p_.channel); });
    if (locked) p_.channel.unlock();

    position_.StartTimer();
    if (fileUsable) {
        tolerant([&] {
            LoadThumb(FileNameOfPath(commandLine.startupFile), commandLine.startupFile, settings_.LaunchFiles != 0,
                      playOnAdd_);
        });
    }
    startupInProgress_ = false;
    return {false, 0};
}

std::string Player::ShowOpenDialog(const std::string& title, const std::string& filter) {
    const std::string result = DialogResultText(p_.view.showOpenDialog(title, filter, lastOpenFolder_));
    if (!result.empty()) lastOpenFolder_ = FolderOfDialogResult(result);
    return result;
}

void Player::OpenFiles(bool Append) {
    const std::string result = ShowOpenDialog("Open Video File", OpenFilesFilter());
    if (result.empty()) return;
    std::vector<std::string> paths;
    for (const DialogFile& file : SplitDialogSelection(result)) paths.push_back(file.fullPath);
    AddFiles(paths, !Append);
}

void Player::AddFiles(const std::vector<std::string>& paths, bool playFirst) {
    const std::size_t n = paths.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Each probe keeps the window live; the count tells the user how far it has got.
        if (n > 1) p_.view.setStatusText("Adding " + std::to_string(i + 1) + " of " + std::to_string(n) + "...");
        tolerant([&] { LoadThumb(FileNameOfPath(paths[i]), paths[i], false, playFirst && i == 0); });
    }
    if (n > 1) p_.view.setStatusText("");
}

void Player::VideoPanelDrop(const std::vector<std::string>& paths) {
    std::vector<std::string> playable;
    for (const std::string& path : paths) {
        if (IsSupportedMediaFile(path)) playable.push_back(path);
    }
    AddFiles(playable, true);
}

void Player::InitializePlayer() {
    // A missing or broken name map leaves that map with what could be read; the rest of the
    // initialisation (window size, engine) must not depend on a side file.
    p_.maps.audio = common::ReadMapFile(env_.programFolder + "audiomaps.txt").map;
    p_.maps.video = common::ReadMapFile(env_.programFolder + "videomaps.txt").map;
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) p_.view.setMenuEnabled(key, false);
    position_.SetProgress(0);
    p_.list.setImageSize(64, 64);
    p_.list.setItemHeight(80);

    const ScreenMetrics screen = p_.view.screen();
    setWindowSize(common::RoundToInt32(kStartWidthPx * screen.twipsPerPixelX),
                  common::RoundToInt32(kStartHeightPx * screen.twipsPerPixelY));
    p_.view.setMinimumSizeTwips(common::RoundToInt32(kMinimumSizePx * screen.twipsPerPixelX),
                              common::RoundToInt32(kMinimumSizePx * screen.twipsPerPixelY));
    titleText_ = "Korvel";
    p_.view.setCaption(titleText_);
    transport_.IsPaused = false;
    transport_.IsStopped = false;
    transport_.AddVLCPLayer(engineOptions_);
}

void Player::LoadConfigurations() {
    // A rebuild that cannot write keeps the defaults in memory; the player runs on.
    settings_ = LoadSettingsFile(env_.configPath, defaults()).settings;
    engineOptions_ = SaveVLCOptions(settings_);
    SetLoadedOptions();
}

std::optional<sys::FileError> Player::WriteConfigurations() {
    if (!p_.view.isMaximized() && !startupInProgress_) {
        const PointTwips position = p_.view.windowPositionTwips();
        settings_.WindowLeft = common::RoundToInt32(position.left);
        settings_.WindowTop = common::RoundToInt32(position.top);
    }
    return WriteSettingsFile(env_.configPath, settings_);
}

void Player::SetLoadedOptions() {
    tolerant([&] {
        if (settings_.RememberLastSize != 0) setWindowSize(settings_.WindowWidth, settings_.WindowHeight);
    });
    tolerant([&] {
        if (settings_.RememberLastPos != 0) p_.view.setWindowPositionTwips(settings_.WindowLeft, settings_.WindowTop);
    });
    tolerant([&] { SetTopmost(settings_.AlwaysOnTop != 0, -1); });
    if (transport_.IsPlaying) tolerant([&] { updateTitle(); });
}

void Player::setWindowSize(int width, int height) {
    p_.view.setWindowSizeTwips(width, height);
    sizeTwips_ = {width, height};
}

void Player::centreWindow() {
    const ScreenMetrics screen = p_.view.screen();
    p_.view.setWindowPositionTwips(
        common::RoundToInt32(screen.widthPx * screen.twipsPerPixelX / 2.0 - sizeTwips_.first / 2.0),
        common::RoundToInt32(screen.heightPx * screen.twipsPerPixelY / 2.0 - sizeTwips_.second / 2.0));
}

void Player::SetTopmost(bool on, std::int32_t handle) {
    if (handle == -1) p_.view.setTopmost(on);
}

void Player::CommandTextChanged(const std::string& text) {
    if (text.empty()) return;
    tolerant([&] { p_.view.flashCaption(); });
    std::string path = text;
    if (common::endsWith(path, "*Add")) path.erase(path.size() - std::min<std::size_t>(5, path.size()));
    tolerant([&] { LoadThumb(FileNameOfPath(path), path, settings_.LaunchFiles != 0, false); });
    tolerant([&] { p_.channel.clearCommandText(); });
}

int Player::Unload() {
    // A folder that cannot be written costs this save, never the close.
    tolerant([&] { (void)WriteConfigurations(); });
    tolerant([&] { transport_.RemoveVLCPlayer(); });
    // A normal close is a success for the desktop session.
    return 0;
}

void Player::applyPlayMode() {
    switch (settings_.PlayMode) {
        case 1: playlist_.PBCont(); break;
        case 0: playlist_.PBNormal(); break;
        case 2: playlist_.PBShuffle(); break;
        default: break;
    }
}

void Player::applyRepeatMode() {
    if (settings_.RepeatMode >= 0 && settings_.RepeatMode <= 2) playlist_.SetRepeatMode(settings_.RepeatMode);
}

int Player::EngineItemsCount() const {
    const auto* engine = transport_.VLCPlayer();
    return engine ? engine->playlistItemsCount() : 0;
}

void Player::updateTitle() {
    switch (settings_.TitleDisplay) {
        case 0: titleText_ = "Korvel - (" + p_.list.SelectedText() + ")"; break;
        case 1: {
            const int selected = p_.list.SelectedItem();
            const auto& paths = playlist_.lstFullPath;
            const std::string path = selected >= 0 && selected < static_cast<int>(paths.size()) ? paths[selected] : "";
            titleText_ = "Korvel - (" + path + ")";
            break;
        }
        case 2: titleText_ = "Korvel"; break;
        default: return;
    }
    p_.view.setCaption(titleText_);
}

void Player::PlayItem(int itemNumber, bool fullScreen) {
    if (itemNumber < 0 || itemNumber >= p_.list.Count() ||
        itemNumber >= static_cast<int>(playlist_.lstFullPath.size()))
        return;
    currentFile_ = playlist_.lstFullPath[static_cast<std::size_t>(itemNumber)];
    // Snapshots of each file go to a folder of their own; the engine takes its options when it
    // is created, so the option is set first.
    engineOptions_[2] = "snapshot-path=" + settings_.SnapshotFolder + "/" + FileNameOfPath(currentFile_) + " Images";
    tolerant([&] {
        transport_.RemoveVLCPlayer();
        transport_.AddVLCPLayer(engineOptions_);
    });
    if (auto* engine = transport_.VLCPlayer()) {
        tolerant([&] {
            engine->playlistAdd(currentFile_, "", std::vector<std::string>(engineOptions_.begin(), engineOptions_.end()));
            engine->playlistPlay();
        });
    }
    tolerant([&] { updateTitle(); });
    tolerant([&] { transport_.enableMediaControl(MediaState::Playing); });
    position_.PlayRate = 1.0;
    for (int i = 0; i < 6; ++i) p_.clock.processPendingEvents();
    if (fullScreen) {
        if (auto* engine = transport_.VLCPlayer()) tolerant([&] { engine->videoToggleFullscreen(); });
    }
}

void Player::CMDPlayClick() {
    if (p_.list.Count() <= 0) {
        OpenFiles(false);
        return;
    }
    if (transport_.IsPaused) {
        if (auto* engine = transport_.VLCPlayer()) engine->playlistPlay();
        transport_.enableMediaControl(MediaState::Playing);
        return;
    }
    const int selected = p_.list.SelectedItem();
    if (selected >= -1 && selected <= playlist_.lstSequence.last()) playlist_.lstSequence.position = selected;
    PlayItem(selected, false);
}

void Player::LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay) {
    const auto& paths = playlist_.lstFullPath;
    if (std::find(paths.begin(), paths.end(), fileName) != paths.end()) {
        p_.messages.showMessage("\"" + FileTitle + "\" is already in your playlist", probe::MessageIcon::Information,
                                "Korvel");
    } else {
        const ProbeOutcome outcome = p_.prober.Probe(fileName);
        if (!outcome.ok) {
            p_.messages.showMessage("Cannot open file <" + fileName + ">\r\n" + outcome.reason,
                                    probe::MessageIcon::Exclamation, "Korvel");
            return;
        }
        playlist_.Append(FileTitle, outcome.picture, fileName, outcome.report);
    }
    const int last = static_cast<int>(paths.size()) - 1;
    if (forcePlay) {
        p_.list.setSelectedItem(last);
        PlayItem(last, playOption);
    }
    if (p_.list.SelectedItem() < 0 && forcePlay) {
        p_.list.setSelectedItem(0);
        if (p_.list.Count() <= 1) PlayItem(0, playOption);
    }
    if (settings_.PlayMode == 2) playlist_.BuildShuffledOrder();
    else playlist_.BuildNormalOrder();
}

}  // namespace korvel::core
