#pragma once
// The playback engine on libVLC 3. Every control is a libVLC instance of its own with one media
// player: the engine options act only as instance arguments, and the player makes a fresh
// control for every entry anyway.

#include <functional>

#include "platform/engine/engine.h"

namespace korvel::engine {

class VlcEngine : public EngineFactory {
public:
    // nativeWindow is an X11 window id; it is drawn into only on the xcb platform. Elsewhere, and
    // with KORVEL_ENGINE_DUMMY=1 in the environment, video (and audio without a sound server)
    // go to libVLC's dummy outputs, so the engine still plays and keeps time.
    std::unique_ptr<EngineControl> create(std::uintptr_t nativeWindow,
                                          const std::vector<std::string>& engineOptions) override;

    // Called by a control's setVideoFullscreen/videoToggleFullscreen, on the caller's thread:
    // embedded video cannot leave its parent window, so the host makes the video frame fill the
    // screen. Copied into each control when it is created. Unset: libVLC is asked itself.
    std::function<void(bool on)> onFullscreenRequest;

    // The instance arguments for the engine options: "snapshot-Width=640" becomes
    // "--snapshot-width=640"; options this libVLC refuses or has retired are left out.
    static std::vector<std::string> instanceArguments(const std::vector<std::string>& engineOptions);
};

}  // namespace korvel::engine
