#pragma once
// The desktop's screen saver, held off while video plays when the settings ask for it. The app
// layer puts the session bus's screen-saver service behind the port; a player without one
// leaves the screen saver alone.

#include "player/core/events.h"

#include <functional>
#include <optional>
#include <string>

namespace korvel::core {

class ScreenSaverPort {
public:
    virtual ~ScreenSaverPort() = default;
    // Asks the desktop not to start the screen saver; reason is for the user's eyes.
    virtual void inhibit(const std::string& reason) = 0;
    // Gives the last inhibit back.
    virtual void release() = 0;
};

// What the rule looks at, read afresh whenever something it depends on changes.
struct ScreenSaverFacts {
    bool settingOn = false;  // DisableScreenSaver
    bool playing = false;    // playing: not paused, stopped or run out
    // Whether the current entry is sound only; none when it is not in the playlist any more
    // (then what it was when it became current still holds).
    std::optional<bool> soundOnly;
};

// Holds the inhibit while the setting is on and a video entry plays; releases it as soon as
// one of them stops being so. Never inhibits twice without a release between.
class ScreenSaverRule : public PlayerListener {
public:
    // port may be none: the rule then only keeps its state.
    ScreenSaverRule(ScreenSaverPort* port, PlayerEvents& events, std::function<ScreenSaverFacts()> facts);
    ~ScreenSaverRule() override;
    ScreenSaverRule(const ScreenSaverRule&) = delete;
    ScreenSaverRule& operator=(const ScreenSaverRule&) = delete;

    // Looks at the facts again; the settings call it when they are applied.
    void Apply();
    // Releases for good: shutdown.
    void Release();
    bool held() const { return held_; }

private:
    void currentEntryChanged() override { Apply(); }
    void playbackStateChanged() override { Apply(); }
    void set(bool hold);

    ScreenSaverPort* port_;
    PlayerEvents& events_;
    std::function<ScreenSaverFacts()> facts_;
    bool soundOnly_ = false;
    bool held_ = false;
    bool closed_ = false;
};

}  // namespace korvel::core
