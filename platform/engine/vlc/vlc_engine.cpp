#include "platform/engine/vlc/vlc_engine.h"

#include "platform/engine/vlc/frame_output.h"

#include <sys/stat.h>
#include <vlc/vlc.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

Q_LOGGING_CATEGORY(lcEngine, "korvel.engine", QtInfoMsg)

namespace korvel::engine {

// The controls alive now, so a new native window reaches the one drawing into the old.
struct LiveControls {
    class Control {
    public:
        virtual void drawInto(std::uintptr_t nativeWindow) = 0;

    protected:
        ~Control() = default;
    };
    std::set<Control*> controls;
};

namespace {

// The port's state numbers are libVLC's, so a state read from the engine is taken as it is.
static_assert(static_cast<int>(EngineState::Idle) == libvlc_NothingSpecial);
static_assert(static_cast<int>(EngineState::Opening) == libvlc_Opening);
static_assert(static_cast<int>(EngineState::Buffering) == libvlc_Buffering);
static_assert(static_cast<int>(EngineState::Playing) == libvlc_Playing);
static_assert(static_cast<int>(EngineState::Paused) == libvlc_Paused);
static_assert(static_cast<int>(EngineState::Stopped) == libvlc_Stopped);
static_assert(static_cast<int>(EngineState::Ended) == libvlc_Ended);
static_assert(static_cast<int>(EngineState::Error) == libvlc_Error);

struct InstanceRelease {
    void operator()(libvlc_instance_t* instance) const { libvlc_release(instance); }
};
struct PlayerRelease {
    void operator()(libvlc_media_player_t* player) const { libvlc_media_player_release(player); }
};
using InstancePtr = std::unique_ptr<libvlc_instance_t, InstanceRelease>;
using PlayerPtr = std::unique_ptr<libvlc_media_player_t, PlayerRelease>;

// libVLC decodes with a thread per core and one more, and keeps two extra pictures per thread:
// on eight cores 14 pictures more than with two threads, which with the threads' own buffers
// held 25 MB more at 720p (170 MB of pictures at 2160p). One core decodes 1080p H.264 at
// 8 Mb/s about four times faster than it plays.
constexpr int kDecoderThreads = 2;

// Arguments every instance gets: a user's vlcrc must not change how the player behaves, and
// libVLC's console log would only clutter the player's output.
const std::vector<std::string> kCommonArguments = {"--quiet", "--ignore-config", "--no-video-title-show",
                                                   "--avcodec-threads=" + std::to_string(kDecoderThreads)};

// Still parsed by libVLC 3 but without effect, and each instance would warn about it on stderr.
constexpr const char* kRetiredOptions[] = {"overlay"};

InstancePtr NewInstance(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return InstancePtr(libvlc_new(static_cast<int>(argv.size()), argv.data()));
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "snapshot-Width=640" -> "--snapshot-width=640": libVLC's option names are lower case, the
// values are passed as they are.
std::optional<std::string> ToArgument(const std::string& option) {
    std::string text = Trimmed(option);
    text.erase(0, std::min(text.find_first_not_of('-'), text.size()));
    const std::size_t nameEnd = std::min(text.find('='), text.size());
    if (nameEnd == 0) return std::nullopt;
    std::transform(text.begin(), text.begin() + nameEnd, text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string name = text.substr(0, nameEnd);
    if (name.starts_with("no-")) name.erase(0, 3);
    for (const char* retired : kRetiredOptions)
        if (name == retired) return std::nullopt;
    return "--" + text;
}

// An unknown option makes libvlc_new fail as a whole, so each one is tried alone once per
// process. The answer depends on the name and on whether a value is given (a flag refuses one).
bool LibvlcAccepts(const std::string& argument) {
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    const std::size_t equals = argument.find('=');
    const std::string key = equals == std::string::npos ? argument : argument.substr(0, equals + 1);
    std::lock_guard lock(mutex);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    std::vector<std::string> trial = kCommonArguments;
    trial.push_back(argument);
    const bool accepted = NewInstance(trial) != nullptr;
    known.emplace(key, accepted);
    return accepted;
}

std::vector<std::string> MappedArguments(const std::vector<std::string>& engineOptions) {
    std::vector<std::string> arguments;
    for (const std::string& option : engineOptions)
        if (auto argument = ToArgument(option)) arguments.push_back(std::move(*argument));
    return arguments;
}

bool IsSocket(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// libVLC reaches PipeWire through its PulseAudio socket. Without a sound server it can still play
// to an ALSA device; with neither there is nothing to hear, and the dummy output spares every
// entry a round of failing output modules (and a sound daemon spawned on demand).
bool SoundOutputReachable() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        if (IsSocket(std::filesystem::path(runtime) / "pulse" / "native")) return true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
        const std::string name = entry.path().filename();
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

bool DummyOutputsForced() {
    const char* forced = std::getenv("KORVEL_ENGINE_DUMMY");
    return forced && std::string(forced) == "1";
}

enum class VideoPath { Window, Frames, Dummy };

struct Outputs {
    VideoPath video = VideoPath::Dummy;
    std::vector<std::string> arguments;
};

Outputs ChooseOutputs(std::uintptr_t nativeWindow, bool frameSink) {
    const bool forced = DummyOutputsForced();
    const QString platform = QGuiApplication::platformName();
    Outputs outputs;
    if (forced) outputs.video = VideoPath::Dummy;
    else if (nativeWindow != 0 && platform == "xcb") outputs.video = VideoPath::Window;
    else if (frameSink && platform != "offscreen") outputs.video = VideoPath::Frames;
    switch (outputs.video) {
    case VideoPath::Window:
        // set_xwindow makes libVLC ignore --vout; keeping it off OpenGL selects the plain X11
        // output, a fraction of the CPU on software rendering. The Xlib-based modules would share
        // the display with Qt from libVLC's threads; XCB needs none of them.
        outputs.arguments = {"--gl=none", "--gles2=none", "--no-xlib"};
        break;
    case VideoPath::Frames:
        break;  // the callbacks replace the video output
    case VideoPath::Dummy:
        outputs.arguments = {"--vout=dummy"};
        if (!forced && platform != "offscreen") {
            static std::once_flag told;
            std::call_once(told, [&] {
                qCWarning(lcEngine).noquote() << "no window to draw video into on the" << platform
                                              << "platform: video plays without a picture";
            });
        }
        break;
    }
    if (forced || !SoundOutputReachable()) outputs.arguments.push_back("--aout=dummy");
    static constexpr const char* kPathNames[] = {"into the window's X11 window", "frames painted by the window",
                                                 "none"};
    qCDebug(lcEngine) << "video:" << kPathNames[static_cast<int>(outputs.video)];
    return outputs;
}

class VlcControl final : public EngineControl, public LiveControls::Control {
public:
    VlcControl(InstancePtr instance, PlayerPtr player, std::function<void(bool)> fullscreenRequest,
               std::shared_ptr<LiveControls> live, VideoPath video, FrameSink* frameSink)
        : instance_(std::move(instance)),
          player_(std::move(player)),
          fullscreenRequest_(std::move(fullscreenRequest)),
          live_(std::move(live)),
          video_(video) {
        libvlc_event_attach(Events(), libvlc_MediaPlayerEncounteredError, &VlcControl::OnError, this);
        libvlc_event_attach(Events(), libvlc_MediaPlayerSnapshotTaken, &VlcControl::OnSnapshot, this);
        if (video_ == VideoPath::Frames) {
            frames_ = std::make_unique<FrameOutput>(*frameSink);
            frames_->attach(player_.get());
        }
        live_->controls.insert(this);
    }

    ~VlcControl() override {
        live_->controls.erase(this);
        // Once detached no callback runs or starts, so stopping cannot reach a dying control.
        libvlc_event_detach(Events(), libvlc_MediaPlayerEncounteredError, &VlcControl::OnError, this);
        libvlc_event_detach(Events(), libvlc_MediaPlayerSnapshotTaken, &VlcControl::OnSnapshot, this);
        // Stopping also ends the frame callbacks before frames_ goes.
        libvlc_media_player_stop(player_.get());
        // player_ is released before instance_ (reverse order of the members)
    }

    // libVLC draws into a window of its own inside the one it was given, and reads the window it
    // was given only when its video output starts: the input is opened again where it was.
    void drawInto(std::uintptr_t nativeWindow) override {
        if (video_ != VideoPath::Window) return;
        libvlc_media_player_set_xwindow(player_.get(), static_cast<std::uint32_t>(nativeWindow));
        const libvlc_state_t state = libvlc_media_player_get_state(player_.get());
        if (!hasItem_ || (state != libvlc_Playing && state != libvlc_Paused)) return;
        restartedFrom_ = {static_cast<EngineState>(state), libvlc_media_player_get_time(player_.get())};
        libvlc_media_player_stop(player_.get());
        libvlc_media_player_play(player_.get());
        if (state == libvlc_Paused) libvlc_media_player_set_pause(player_.get(), 1);
    }

    VlcControl(const VlcControl&) = delete;
    VlcControl& operator=(const VlcControl&) = delete;

    // The host widget shows, hides and sizes the native window; libVLC's window follows it.
    void setVisible(bool) override {}
    void move(int, int, int, int) override {}
    void setAutoPlay(bool autoPlay) override { autoPlay_ = autoPlay; }

    // The item options are not passed on: libVLC ignores those the player sends as media
    // options; they reached the instance at creation.
    int playlistAdd(const std::string& location, const std::string& name,
                    const std::vector<std::string>&) override {
        const bool isLocation = !location.starts_with('/') && location.find("://") != std::string::npos;
        libvlc_media_t* media = isLocation ? libvlc_media_new_location(instance_.get(), location.c_str())
                                           : libvlc_media_new_path(instance_.get(), location.c_str());
        if (!media) return -1;
        if (!name.empty()) libvlc_media_set_meta(media, libvlc_meta_Title, name.c_str());
        libvlc_media_player_set_media(player_.get(), media);
        libvlc_media_release(media);
        hasItem_ = true;
        if (autoPlay_) playlistPlay();
        return 0;
    }

    void playlistPlay() override {
        if (!hasItem_) return;
        // An input that has ended stays in the player, and play only pokes it; stopping releases
        // it so play opens the item afresh.
        const libvlc_state_t state = libvlc_media_player_get_state(player_.get());
        if (state == libvlc_Ended || state == libvlc_Error) libvlc_media_player_stop(player_.get());
        failed_ = false;
        libvlc_media_player_play(player_.get());
    }

    void playlistTogglePause() override {
        if (!hasItem_) return;
        switch (libvlc_media_player_get_state(player_.get())) {
            case libvlc_Playing:
                libvlc_media_player_set_pause(player_.get(), 1);
                break;
            case libvlc_Paused:
                libvlc_media_player_set_pause(player_.get(), 0);
                break;
            case libvlc_Opening:
            case libvlc_Buffering:
                libvlc_media_player_pause(player_.get());
                break;
            default:  // idle, stopped or ended: resuming means playing
                playlistPlay();
                break;
        }
    }

    void playlistStop() override {
        if (!hasItem_) return;
        libvlc_media_player_stop(player_.get());
        failed_ = false;  // stop has joined the input: no error of it can arrive any more
    }

    int playlistItemsCount() const override { return hasItem_ ? 1 : 0; }

    EngineState inputState() const override {
        // A file that cannot be opened ends as "ended"; only the error event tells it apart.
        if (failed_) return EngineState::Error;
        const int state = libvlc_media_player_get_state(player_.get());
        if (Restarting(state)) return restartedFrom_->state;
        if (state < libvlc_NothingSpecial || state > libvlc_Error) return EngineState::Idle;
        return static_cast<EngineState>(state);
    }

    double inputPosition() const override {
        if (HasEnded()) return inputLength() > 0 ? 1.0 : 0.0;
        return std::clamp(static_cast<double>(libvlc_media_player_get_position(player_.get())), 0.0, 1.0);
    }

    void setInputPosition(double position) override {
        if (!hasItem_ || !std::isfinite(position)) return;
        libvlc_media_player_set_position(player_.get(), static_cast<float>(std::clamp(position, 0.0, 1.0)));
    }

    // The time libVLC reports stops short of the length at the end (1.7 s of a 2 s clip); an
    // input that has played to its end has played all of it.
    double inputTime() const override {
        if (HasEnded()) return inputLength();
        if (Restarting(libvlc_media_player_get_state(player_.get()))) return static_cast<double>(restartedFrom_->time);
        return static_cast<double>(std::max<libvlc_time_t>(libvlc_media_player_get_time(player_.get()), 0));
    }

    double inputLength() const override {
        return static_cast<double>(std::max<libvlc_time_t>(libvlc_media_player_get_length(player_.get()), 0));
    }

    void setInputRate(double rate) override {
        if (!std::isfinite(rate) || rate <= 0) return;
        libvlc_media_player_set_rate(player_.get(), static_cast<float>(rate));
    }

    void setAudioVolume(int volume) override {
        libvlc_audio_set_volume(player_.get(), std::clamp(volume, 0, 100));
    }

    void audioToggleMute() override { libvlc_audio_toggle_mute(player_.get()); }

    void setVideoFullscreen(bool on) override {
        fullscreen_ = on;
        if (fullscreenRequest_)
            fullscreenRequest_(on);
        else
            libvlc_set_fullscreen(player_.get(), on);
    }

    void videoToggleFullscreen() override { setVideoFullscreen(!fullscreen_); }

    std::optional<std::string> takeSnapshot(const std::string& folder) override {
        // libVLC writes to a path that is not a folder as a file name: never over a file.
        std::error_code error;
        if (!hasItem_ || !std::filesystem::is_directory(folder, error)) return std::nullopt;
        {
            std::lock_guard lock(snapshotMutex_);
            snapshotFile_.reset();
        }
        // 0 × 0 is the video's own size. Into a folder, libVLC names the file by the instance's
        // snapshot options (the prefix, a sequence number that skips existing files) and the PNG
        // format it is asked for here; it reports the file before it returns, and only once the
        // file is written.
        if (libvlc_video_take_snapshot(player_.get(), 0, folder.c_str(), 0, 0) != 0) return std::nullopt;
        std::lock_guard lock(snapshotMutex_);
        return snapshotFile_;
    }

private:
    libvlc_event_manager_t* Events() const { return libvlc_media_player_event_manager(player_.get()); }

    // Opened again for a new window: until the input runs again it shows what it was before.
    bool Restarting(int state) const {
        if (!restartedFrom_) return false;
        if (state == libvlc_Playing || state == libvlc_Paused) {
            // An input takes a seek only once it runs.
            libvlc_media_player_set_time(player_.get(), restartedFrom_->time);
            restartedFrom_.reset();
        } else if (state == libvlc_Ended || state == libvlc_Error) {
            restartedFrom_.reset();
        }
        return restartedFrom_.has_value();
    }

    bool HasEnded() const { return !failed_ && libvlc_media_player_get_state(player_.get()) == libvlc_Ended; }

    // On a libVLC thread: only the flag is touched.
    static void OnError(const libvlc_event_t*, void* self) { static_cast<VlcControl*>(self)->failed_ = true; }
    static void OnSnapshot(const libvlc_event_t* event, void* self) {
        auto* control = static_cast<VlcControl*>(self);
        const char* file = event->u.media_player_snapshot_taken.psz_filename;
        std::lock_guard lock(control->snapshotMutex_);
        if (file) control->snapshotFile_ = file;
    }

    InstancePtr instance_;
    PlayerPtr player_;
    std::function<void(bool)> fullscreenRequest_;
    std::atomic<bool> failed_{false};  // the current input reported an error
    std::mutex snapshotMutex_;
    std::optional<std::string> snapshotFile_;  // the file of the last snapshot libVLC reported
    bool hasItem_ = false;
    bool autoPlay_ = false;
    bool fullscreen_ = false;
    std::shared_ptr<LiveControls> live_;
    VideoPath video_;
    std::unique_ptr<FrameOutput> frames_;
    struct Restart {
        EngineState state;
        libvlc_time_t time;
    };
    mutable std::optional<Restart> restartedFrom_;
};

}  // namespace

VlcEngine::VlcEngine() : live_(std::make_shared<LiveControls>()) {}
VlcEngine::~VlcEngine() = default;

void VlcEngine::videoWindowChanged(std::uintptr_t nativeWindow) {
    for (LiveControls::Control* control : live_->controls) control->drawInto(nativeWindow);
}

std::vector<std::string> VlcEngine::instanceArguments(const std::vector<std::string>& engineOptions) {
    std::vector<std::string> arguments = MappedArguments(engineOptions);
    std::erase_if(arguments, [](const std::string& argument) { return !LibvlcAccepts(argument); });
    return arguments;
}

std::unique_ptr<EngineControl> VlcEngine::create(std::uintptr_t nativeWindow,
                                                 const std::vector<std::string>& engineOptions) {
    const Outputs outputs = ChooseOutputs(nativeWindow, frameSink != nullptr);
    const auto withOutputs = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kCommonArguments.begin(), kCommonArguments.end());
        // last, so that they win over anything the engine options say about outputs
        arguments.insert(arguments.end(), outputs.arguments.begin(), outputs.arguments.end());
        return arguments;
    };

    // Trying every option alone costs a few milliseconds each; only a refusal pays for it.
    std::vector<std::string> arguments = withOutputs(MappedArguments(engineOptions));
    InstancePtr instance = NewInstance(arguments);
    if (!instance) instance = NewInstance(arguments = withOutputs(instanceArguments(engineOptions)));
    if (!instance) return nullptr;
    for (const std::string& argument : arguments)
        qCDebug(lcEngine).noquote() << "libVLC argument:" << QString::fromStdString(argument);
    libvlc_set_user_agent(instance.get(), "Korvel", "Korvel");

    PlayerPtr player(libvlc_media_player_new(instance.get()));
    if (!player) return nullptr;
    if (outputs.video == VideoPath::Window) {
        libvlc_media_player_set_xwindow(player.get(), static_cast<std::uint32_t>(nativeWindow));
        // mouse and keys go to the host window, which owns double-click and the shortcuts
        libvlc_video_set_mouse_input(player.get(), 0);
        libvlc_video_set_key_input(player.get(), 0);
    }
    return std::make_unique<VlcControl>(std::move(instance), std::move(player), onFullscreenRequest, live_,
                                        outputs.video, frameSink);
}

}  // namespace korvel::engine

// Sanitizer builds: libVLC unloads its plugins before the process ends, so what they keep for the
// whole run shows up as leaks in unknown modules that no suppression can name. Programs that host
// the engine therefore skip the leak check; the libraries' own tests keep it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
