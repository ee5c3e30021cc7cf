#pragma once
// What happens once playback has run out: nothing, close the player, restart the computer or
// power it off. The choice lasts for the run (every start begins with "Do nothing"); the
// end-of-item step carries it out. The computer is never restarted or powered off at once: a
// countdown gives the user the time to cancel it, or to go ahead now.

#include "platform/system/clock.h"
#include "platform/system/power.h"
#include "player/core/command_states.h"
#include "player/core/countdown.h"
#include "player/core/events.h"

#include <cstdint>
#include <functional>

namespace korvel::core {

enum class AfterPlay : std::int16_t { DoNothing = 0, Exit = 1, Restart = 2, Shutdown = 3 };

class AfterPlaying {
public:
    static constexpr int kCountdownSeconds = 30;

    // closePlayer: closes the main window through the shutdown sequence.
    AfterPlaying(sys::PowerPort& power, CommandStates& commands, sys::Clock& clock, PlayerEvents& events,
                 std::function<void()> closePlayer);

    // Selects an action by number (0 to 3); another number changes the value but no check mark.
    // Choosing to do nothing or to exit while the countdown runs cancels it.
    void DoAfter(int action);
    // Carries the selected action out; a restart or power-off begins the countdown. repeating:
    // the user asked for repeat (all or single); the machine is then never restarted or powered
    // off, whatever play mode stopped.
    void DoAfterFinishPlay(bool repeating = false);
    // The countdown's two ways out: cancelled (the choice stays as it is), or ended at once.
    void CancelCountdown() { countdown_.cancel(); }
    void CountdownNow() { countdown_.now(); }
    bool countdownRunning() const { return countdown_.running(); }
    int countdownSeconds() const { return countdown_.secondsLeft(); }
    // Asks the system whether it lets this user restart and power off.
    bool EnableShutdownPrivilege();

    int AfterPlayAction() const { return action_; }

private:
    // The end of the countdown: the system is asked for what is chosen then.
    void powerDown();

    sys::PowerPort& power_;
    CommandStates& commands_;
    std::function<void()> closePlayer_;
    int action_ = 0;
    Countdown countdown_;
};

// The menu keys of the four actions, by number.
inline constexpr const char* kAfterPlayKeys[] = {"Donothing", "ExitKorvel", "RestartTheComputer",
                                                 "ShutdownTheComputer"};

}  // namespace korvel::core
