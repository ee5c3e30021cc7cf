#include "player/core/startup.h"

#include "filetypes/file_types.h"

#include "player/common/text.h"
#include "player/common/window_geometry.h"
#include "player/core/command_line.h"
#include "player/core/media_files.h"
#include "player/core/tolerant.h"

#include <cmath>
#include <filesystem>

namespace korvel::core {

namespace {
// The longest hand-over text taken: a path the file system could hold, and the marker.
constexpr std::size_t kLongestHandOver = 4096 + 5;
constexpr std::string_view kAddMarker = "*Add";
}  // namespace

Startup::Startup(StartupParts parts, PlayerEnvironment environment) : p_(parts), env_(std::move(environment)) {}

SettingsDefaults Startup::defaults() const {
    const ScreenMetrics screen = p_.view.screen();
    return SettingsDefaults{env_.desktopFolder, env_.picturesFolder, screen.twipsPerPixelX,
                            screen.twipsPerPixelY, screen.widthPx, screen.heightPx};
}

StartupResult Startup::Load(const std::string& argumentsText) {
    playOnAdd_ = true;
    startupInProgress_ = true;

    tolerant("initialising the player", [&] { InitializePlayer(); });
    tolerant("loading the settings", [&] { LoadConfigurations(); });
    tolerant("applying the file associations", [&] {
        // A fresh settings file knows nothing of the desktop: it takes the associations as they
        // stand (made by the association program, say) instead of undoing them all.
        if (settingsRebuilt_) TakeDesktopAssociations();
        ApplyAssociations();
    });
    tolerant("hiding the playlist", [&] { p_.host.HidePlaylist(); });
    // Without a remembered position the window opens in the middle of the screen.
    if (settings_.RememberLastPos == 0) tolerant("centring the window", [&] { centreWindow(); });
    tolerant("showing the stopped state", [&] { p_.transport.enableMediaControl(MediaState::Stopped); });
    tolerant("applying the play and repeat modes", [&] { applyModes(); });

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
    tolerant("writing the single-instance records", [&] { WriteInstanceRecords(p_.store, p_.channel); });
    if (locked) p_.channel.unlock();

    p_.position.StartTimer();
    if (fileUsable) {
        p_.adding.Add({{FileNameOfPath(commandLine.startupFile), commandLine.startupFile,
                        settings_.LaunchFiles != 0, playOnAdd_}});
    }
    startupInProgress_ = false;
    return {false, 0};
}

void Startup::InitializePlayer() {
    // A missing or broken name map leaves that map with what could be read; the rest of the
    // initialisation (window size, engine) must not depend on a side file.
    p_.maps.audio = common::ReadMapFile(env_.programFolder + "audiomaps.txt").map;
    p_.maps.video = common::ReadMapFile(env_.programFolder + "videomaps.txt").map;
    p_.position.SetProgress(0);
    p_.list.setImageSize(64, 64);
    p_.list.setItemHeight(80);

    const ScreenMetrics screen = p_.view.screen();
    setWindowSize(common::PixelsToTwips(common::kStartWidthPx, screen.twipsPerPixelX),
                  common::PixelsToTwips(common::kStartHeightPx, screen.twipsPerPixelY));
    p_.view.setMinimumSizeTwips(common::PixelsToTwips(common::kMinimumSizePx, screen.twipsPerPixelX),
                                common::PixelsToTwips(common::kMinimumSizePx, screen.twipsPerPixelY));
    p_.host.setCaption("Korvel");
    p_.transport.AddVLCPLayer(engineOptions_);
}

void Startup::LoadConfigurations() {
    // A rebuild that cannot write keeps the defaults in memory; the player runs on.
    LoadedSettings loaded = LoadSettingsFile(env_.configPath, defaults());
    settings_ = std::move(loaded.settings);
    settingsRebuilt_ = loaded.origin == SettingsOrigin::Rebuilt;
    engineOptions_ = SaveVLCOptions(settings_);
    SetLoadedOptions();
}

std::optional<sys::FileError> Startup::WriteConfigurations() {
    // Maximized or in full screen the window is not where the user put it.
    if (!p_.view.isMaximized() && !p_.transport.fullScreen() && !startupInProgress_) RememberWindowPosition();
    settings_.PlayMode = static_cast<std::int32_t>(p_.playlist.playMode());
    settings_.RepeatMode = static_cast<std::int32_t>(p_.playlist.repeatMode());
    return WriteSettingsFile(env_.configPath, settings_);
}

std::optional<sys::FileError> Startup::ApplyOptions(const Settings& edited) {
    // Only what the dialog shows: the modes, the window's place and size and the snapshot values
    // are the player's own and may have changed while the dialog was open.
    settings_.UseNewInstance = edited.UseNewInstance;
    settings_.LaunchFiles = edited.LaunchFiles;
    settings_.TitleDisplay = edited.TitleDisplay;
    settings_.AlwaysOnTop = edited.AlwaysOnTop;
    settings_.KeepHistory = edited.KeepHistory;
    settings_.RememberLastPos = edited.RememberLastPos;
    settings_.RememberLastSize = edited.RememberLastSize;
    settings_.ShowIn = edited.ShowIn;
    settings_.DisableScreenSaver = edited.DisableScreenSaver;
    settings_.AssociationFlags = edited.AssociationFlags;
    settings_.PlaylistPosition = edited.PlaylistPosition;
    engineOptions_ = SaveVLCOptions(settings_);
    tolerant("applying the file associations", [&] { ApplyAssociations(); });
    return WriteConfigurations();
}

void Startup::ApplyAssociations() {
    if (p_.associations) p_.associations->ApplyAssociations(settings_.AssociationFlags);
}

void Startup::TakeDesktopAssociations() {
    if (!p_.associations) return;
    const auto before = settings_.AssociationFlags;
    for (std::size_t i = 0; i < settings_.AssociationFlags.size(); ++i)
        settings_.AssociationFlags[i] =
            p_.associations->IsAssociated(filetypes::Extension(i), filetypes::ClassName(i)) ? 1 : 0;
    // Saved at once: a second start reading the file meanwhile (a hand-over) must not undo them.
    if (settings_.AssociationFlags != before) (void)WriteSettingsFile(env_.configPath, settings_);
}

void Startup::RememberWindowPosition() {
    const PointTwips position = p_.view.windowPositionTwips();
    settings_.WindowLeft = common::RoundToInt32(position.left);
    settings_.WindowTop = common::RoundToInt32(position.top);
}

void Startup::SetLoadedOptions() {
    tolerant("restoring the window size", [&] {
        if (settings_.RememberLastSize != 0) setWindowSize(settings_.WindowWidth, settings_.WindowHeight);
    });
    tolerant("restoring the window position", [&] {
        if (settings_.RememberLastPos != 0) p_.view.setWindowPositionTwips(settings_.WindowLeft, settings_.WindowTop);
    });
    tolerant("applying always on top", [&] { SetTopmost(settings_.AlwaysOnTop != 0, -1); });
    if (p_.tray) tolerant("showing the tray icon", [&] { p_.tray->setTrayVisible(settings_.ShowIn != 0); });
    if (p_.transport.IsPlaying()) tolerant("updating the caption", [&] { p_.host.updateTitle(); });
    // The playlist's place, the screen saver and whatever else follows the settings.
    tolerant("announcing the settings", [&] { p_.host.settingsApplied(); });
}

void Startup::setWindowSize(int width, int height) {
    p_.view.setWindowSizeTwips(width, height);
    sizeTwips_ = {width, height};
}

void Startup::RememberWindowSize(int widthPx, int heightPx) {
    const ScreenMetrics screen = p_.view.screen();
    // The size in twips the window was given makes these pixels again: kept, so a size between
    // two pixels is not rounded away.
    const auto twips = [](int px, double twipsPerPixel, int given) {
        return std::lround(given / twipsPerPixel) == px ? given : common::PixelsToTwips(px, twipsPerPixel);
    };
    settings_.WindowWidth = twips(widthPx, screen.twipsPerPixelX, sizeTwips_.first);
    settings_.WindowHeight = twips(heightPx, screen.twipsPerPixelY, sizeTwips_.second);
    sizeTwips_ = {settings_.WindowWidth, settings_.WindowHeight};
}

void Startup::centreWindow() {
    const ScreenMetrics screen = p_.view.screen();
    p_.view.setWindowPositionTwips(common::CentredTwips(screen.widthPx, screen.twipsPerPixelX, sizeTwips_.first),
                                   common::CentredTwips(screen.heightPx, screen.twipsPerPixelY, sizeTwips_.second));
}

void Startup::SetTopmost(bool on, std::int32_t handle) {
    if (handle == -1) p_.view.setTopmost(on);
}

void Startup::applyModes() {
    // A number no mode has leaves the mode as it is.
    if (const auto mode = PlayModeFromNumber(settings_.PlayMode)) p_.playlist.SetPlayMode(*mode);
    if (const auto mode = RepeatModeFromNumber(settings_.RepeatMode)) p_.playlist.SetRepeatMode(*mode);
}

void Startup::CommandTextChanged(const std::string& text) {
    // Emptying the box after a hand-over comes back here with no text.
    if (text.empty()) return;
    tolerant("clearing the hand-over box", [&] { p_.channel.clearCommandText(); });
    if (text.size() > kLongestHandOver) return;
    p_.clock.post([this, text] { handOver(text); });
}

void Startup::handOver(const std::string& text) {
    tolerant("drawing attention", [&] { p_.view.flashCaption(); });
    std::string path = text;
    if (common::endsWith(path, kAddMarker)) path.erase(path.size() - std::min<std::size_t>(5, path.size()));
    // A sender names its file by its full path; anything else names no file of ours.
    if (!std::filesystem::path(path).is_absolute()) return;
    p_.adding.Add({{FileNameOfPath(path), path, settings_.LaunchFiles != 0, false, true}});
}

int Startup::Unload() {
    // Files still waiting are dropped and their tools ended now, not at their time limits.
    tolerant("ending the adding", [&] { p_.adding.Cancel(); });
    // A folder that cannot be written costs this save, never the close.
    tolerant("saving the settings", [&] { (void)WriteConfigurations(); });
    tolerant("releasing the engine", [&] { p_.transport.RemoveVLCPlayer(); });
    if (p_.tray) tolerant("removing the tray icon", [&] { p_.tray->setTrayVisible(false); });
    // A normal close is a success for the desktop session.
    return 0;
}

}  // namespace korvel::core
