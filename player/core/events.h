#pragma once
// What the core announces. Front ends (the window, the menus, MPRIS) subscribe, then read the
// details through the player's view; nothing polls.

#include "player/core/chrome_buttons.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::core {

using EntryId = std::uint64_t;

class PlayerListener {
public:
    virtual ~PlayerListener() = default;
    virtual void entryAdded(int /*row*/) {}
    virtual void entryRemoved(EntryId /*id*/, int /*row*/) {}
    virtual void entriesCleared() {}
    virtual void currentEntryChanged() {}
    virtual void playbackStateChanged() {}
    // A seek: the position moved other than by playing.
    virtual void positionJumped(double /*timeMs*/) {}
    // The position timer's tick: progress bar and time label.
    virtual void progressChanged() {}
    virtual void volumeChanged() {}
    virtual void rateChanged() {}
    // The rate label's text or visibility.
    virtual void rateLabelChanged() {}
    virtual void modesChanged() {}
    virtual void captionChanged() {}
    virtual void fullScreenChanged() {}
    virtual void playlistShownChanged() {}
    virtual void statusChanged() {}
    // The settings were (re)applied: the playlist's place, for one.
    virtual void settingsApplied() {}
    // A menu command's enabled, checked, visible or caption state.
    virtual void commandChanged(std::string_view /*key*/) {}
    virtual void buttonChanged(ChromeButton /*button*/) {}
    // What is possible now changed (a command's condition began or ceased to hold).
    virtual void availabilityChanged() {}
};

class PlayerEvents {
public:
    void subscribe(PlayerListener& listener) { listeners_.push_back(&listener); }
    void unsubscribe(PlayerListener& listener) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
    }

    // Calls one method of every listener; a listener may unsubscribe meanwhile.
    template <typename Method, typename... Args>
    void announce(Method method, const Args&... args) const {
        const std::vector<PlayerListener*> now = listeners_;
        for (PlayerListener* listener : now) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
                (listener->*method)(args...);
        }
    }

    // Stores a new value in slot and announces it; the same value again announces nothing.
    template <typename T, typename Method>
    void update(T& slot, T value, Method method) const {
        if (slot == value) return;
        slot = std::move(value);
        announce(method);
    }

private:
    std::vector<PlayerListener*> listeners_;
};

}  // namespace korvel::core
