/*
 * Keeps one action number and carries it out when playback has run out: DoAfter stores it and
 * moves the menu's check mark, DoAfterFinishPlay acts on it. The constructor goes through
 * DoAfter(0), so mark and number agree from the start.
 */
#include "player/core/afterplay.h"

#include "player/core/tolerant.h"

namespace korvel::core {

AfterPlaying::AfterPlaying(sys::PowerPort& power, CommandStates& commands, std::function<void()> closePlayer)
    : power_(power), commands_(commands), closePlayer_(std::move(closePlayer)) {
    DoAfter(0);
}

void AfterPlaying::DoAfter(int action) {
    if (action >= 0 && action <= 3) {
        tolerant("checking the after-playing action", [&] {
            commands_.checkOneOf({kAfterPlayKeys[0], kAfterPlayKeys[1], kAfterPlayKeys[2], kAfterPlayKeys[3]},
                                 kAfterPlayKeys[action]);
        });
    }
    action_ = action;
}

void AfterPlaying::DoAfterFinishPlay(bool repeating) {
    tolerant("the after-playing action", [&] {
        // Repeat holds back only the restart and the power-off; closing the player (1) still
        // happens.
        if (repeating && (action_ == 2 || action_ == 3)) return;
        switch (action_) {
            case 1:
                if (closePlayer_) closePlayer_();
                break;
            case 2: power_.reboot(); break;
            case 3: power_.powerOff(); break;
            default: break;
        }
    });
}

bool AfterPlaying::EnableShutdownPrivilege() {
    // Stays false unless mayShutDown answers yes.
    bool allowed = false;
    tolerant("asking whether the system may be shut down", [&] { allowed = power_.mayShutDown(); });
    return allowed;
}

}  // namespace korvel::core
