#include "player/core/player.h"

#include "player/core/media_files.h"
#include "player/core/open_dialog.h"
#include "player/common/rounding.h"
#include "player/core/settings/settings_file.h"
#include "player/common/text.h"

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

Player::Player(MainView& view, sys::KeyValueStore& store, InstanceChannel& channel, FileAdder& adder,
               PlayerEnvironment environment)
    : view_(view), store_(store), channel_(channel), adder_(adder), env_(std::move(environment)) {}

SettingsDefaults Player::defaults() const {
    const ScreenMetrics screen = view_.screen();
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

    const CommandLine commandLine = ParseCommandLine(argumentsText);
    playOnAdd_ = commandLine.playOnAdd;
    const bool fileUsable = FileExists(commandLine.startupFile) && IsSupportedMediaFile(commandLine.startupFile);

    // The decision and the records are one step across processes, so that of starts at the
    // same moment exactly one becomes the running player.
    const bool locked = channel_.lock();
    const InstanceDecision decision = DecideSingleInstance(ReadInstanceRecords(store_), settings_.UseNewInstance,
                                                           commandLine, fileUsable, channel_);
    if (decision == InstanceDecision::End) {
        if (locked) channel_.unlock();
        return {true, 0};
    }
    if (decision == InstanceDecision::ContinueAlone) startupInProgress_ = false;
    tolerant([&] { WriteInstanceRecords(store_, channel_); });
    if (locked) channel_.unlock();

    if (fileUsable) {
        tolerant([&] {
            adder_.LoadThumb(FileNameOfPath(commandLine.startupFile), commandLine.startupFile,
                             settings_.LaunchFiles != 0, playOnAdd_);
        });
    }
    startupInProgress_ = false;
    return {false, 0};
}

std::string Player::ShowOpenDialog(const std::string& title, const std::string& filter) {
    const std::string result = DialogResultText(view_.showOpenDialog(title, filter, lastOpenFolder_));
    if (!result.empty()) lastOpenFolder_ = FolderOfDialogResult(result);
    return result;
}

void Player::OpenFiles(bool Append) {
    const std::string result = ShowOpenDialog("Open Video File", OpenFilesFilter());
    if (result.empty()) return;
    bool first = true;
    for (const DialogFile& file : SplitDialogSelection(result)) {
        tolerant([&] { adder_.LoadThumb(FileNameOfPath(file.name), file.fullPath, false, first && !Append); });
        first = false;
    }
}

void Player::InitializePlayer() {
    // A missing or broken name map leaves that map with what could be read; the rest of the
    // initialisation (window size, engine) must not depend on a side file.
    audioNames_ = ReadMapFile(env_.programFolder + "audiomaps.txt").map;
    videoNames_ = ReadMapFile(env_.programFolder + "videomaps.txt").map;
    tolerant([&] { view_.loadDefaultPictures(env_.programFolder + "Video.JPG", env_.programFolder + "Audio.JPG"); });

    const ScreenMetrics screen = view_.screen();
    setWindowSize(RoundToInt32(kStartWidthPx * screen.twipsPerPixelX),
                  RoundToInt32(kStartHeightPx * screen.twipsPerPixelY));
    view_.setMinimumSizeTwips(RoundToInt32(kMinimumSizePx * screen.twipsPerPixelX),
                              RoundToInt32(kMinimumSizePx * screen.twipsPerPixelY));
    view_.setCaption("Korvel");
    isPaused_ = false;
    isStopped_ = false;
}

void Player::LoadConfigurations() {
    // A rebuild that cannot write keeps the defaults in memory; the player runs on.
    settings_ = LoadSettingsFile(env_.configPath, defaults()).settings;
    engineOptions_ = SaveVLCOptions(settings_);
    SetLoadedOptions();
}

std::optional<sys::FileError> Player::WriteConfigurations() {
    if (!view_.isMaximized() && !startupInProgress_) {
        const PointTwips position = view_.windowPositionTwips();
        settings_.WindowLeft = RoundToInt32(position.left);
        settings_.WindowTop = RoundToInt32(position.top);
    }
    return WriteSettingsFile(env_.configPath, settings_);
}

void Player::SetLoadedOptions() {
    tolerant([&] {
        if (settings_.RememberLastSize != 0) setWindowSize(settings_.WindowWidth, settings_.WindowHeight);
    });
    tolerant([&] {
        if (settings_.RememberLastPos != 0) view_.setWindowPositionTwips(settings_.WindowLeft, settings_.WindowTop);
    });
    tolerant([&] { SetTopmost(settings_.AlwaysOnTop != 0, -1); });
}

void Player::setWindowSize(int width, int height) {
    view_.setWindowSizeTwips(width, height);
    sizeTwips_ = {width, height};
}

void Player::centreWindow() {
    const ScreenMetrics screen = view_.screen();
    view_.setWindowPositionTwips(
        RoundToInt32(screen.widthPx * screen.twipsPerPixelX / 2.0 - sizeTwips_.first / 2.0),
        RoundToInt32(screen.heightPx * screen.twipsPerPixelY / 2.0 - sizeTwips_.second / 2.0));
}

void Player::SetTopmost(bool on, std::int32_t handle) {
    if (handle == -1) view_.setTopmost(on);
}

void Player::CommandTextChanged(const std::string& text) {
    if (text.empty()) return;
    tolerant([&] { view_.flashCaption(); });
    std::string path = text;
    if (endsWith(path, "*Add")) path.erase(path.size() - std::min<std::size_t>(5, path.size()));
    tolerant([&] { adder_.LoadThumb(FileNameOfPath(path), path, settings_.LaunchFiles != 0, false); });
    tolerant([&] { channel_.clearCommandText(); });
}

int Player::Unload() {
    // A folder that cannot be written costs this save, never the close.
    tolerant([&] { (void)WriteConfigurations(); });
    // A normal close is a success for the desktop session.
    return 0;
}

}  // namespace korvel::core
