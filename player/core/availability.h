#pragma once
// What is possible now: the conditions a command's row names, computed from the rooms' state in
// one place. MPRIS's Can* properties, the popups' opening rules and the list commands' menu-bar
// items all read them; a change is announced (availabilityChanged).

#include <cstdint>

namespace korvel::core {

// The state the conditions look at.
struct PlayerFacts {
    bool playing = false;
    bool paused = false;  // paused with an entry to resume
    int entries = 0;
    int orderEntries = 0;  // entries of the play order
    bool hasLength = false;  // the engine knows the playing entry's length
    int playMode = 0;    // 0 normal, 1 continuous, 2 shuffle
    int repeatMode = 0;  // 0 none, 1 single, 2 all
    int afterPlay = 0;
    friend bool operator==(const PlayerFacts&, const PlayerFacts&) = default;
};

// When a command can do its work.
enum class Possible : std::uint8_t {
    Always,
    WithEntries,    // the playlist holds an entry
    WhilePlaying,
    WhilePausable,  // playing or paused
    WhileStepping,  // playing with a play order to step along
    WhileSeekable,  // playing an entry of known length
};

constexpr bool Holds(Possible condition, const PlayerFacts& f) {
    switch (condition) {
        case Possible::Always: return true;
        case Possible::WithEntries: return f.entries > 0;
        case Possible::WhilePlaying: return f.playing;
        case Possible::WhilePausable: return f.playing || f.paused;
        case Possible::WhileStepping: return f.playing && f.orderEntries > 0;
        case Possible::WhileSeekable: return f.playing && f.hasLength;
    }
    return false;
}

}  // namespace korvel::core
