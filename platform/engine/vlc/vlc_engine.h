#pragma once
// The playback engine on libVLC 3. Every control is a libVLC instance of its own with one media
// player: the engine options act only as instance arguments, and the player makes a fresh
// control for every entry anyway.

#include <functional>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/video_frames.h"

namespace korvel::engine {

struct LiveControls;

class VlcEngine : public EngineFactory {
public:
    VlcEngine();
    ~VlcEngine() override;

    // Where the video goes, one rule for every control:
    // - on the xcb platform with a native window: into that X11 window, by libVLC's X11 output;
    // - else, given a frame sink and a platform that shows windows: decoded into frames the host
    //   paints (a Wayland display without an X server);
    // - else (the offscreen platform of tests, or KORVEL_ENGINE_DUMMY=1) to libVLC's dummy output,
    //   so the engine still plays and keeps time; a real display never gets here silently.
    // Audio goes to the dummy output too where no sound server or device is reachable.
    std::unique_ptr<EngineControl> create(std::uintptr_t nativeWindow,
                                          const std::vector<std::string>& engineOptions) override;

    // Frames for the platforms without an X11 window; the sink outlives every control.
    FrameSink* frameSink = nullptr;

    // The host's native window for the video was made anew (the old one, and libVLC's window
    // inside it, are gone): the controls that draw into a window draw into this one from now on,
    // the playing one at once.
    void videoWindowChanged(std::uintptr_t nativeWindow);

    // Called by a control's setVideoFullscreen/videoToggleFullscreen, on the caller's thread:
    // embedded video cannot leave its parent window, so the host makes the video frame fill the
    // screen. Copied into each control when it is created. Unset: libVLC is asked itself.
    std::function<void(bool on)> onFullscreenRequest;

    // The instance arguments for the engine options: "snapshot-Width=640" becomes
    // "--snapshot-width=640"; options this libVLC refuses or has retired are left out.
    static std::vector<std::string> instanceArguments(const std::vector<std::string>& engineOptions);

private:
    std::shared_ptr<LiveControls> live_;
};

}  // namespace korvel::engine
