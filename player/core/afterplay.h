#pragma once
// What happens once playback has run out: nothing, close the player, restart the computer or
// power it off. The choice lasts for the run (every start begins with "Do nothing"); the
// end-of-item step carries it out.

#include "platform/system/power.h"
#include "player/core/command_states.h"

#include <cstdint>
#include <functional>

namespace korvel::core {

enum class AfterPlay : std::int16_t { DoNothing = 0, Exit = 1, Restart = 2, Shutdown = 3 };

class AfterPlaying {
public:
    // closePlayer: closes the main window through the shutdown sequence.
    AfterPlaying(sys::PowerPort& power, CommandStates& commands, std::function<void()> closePlayer);

    // Selects an action by number (0 to 3); another number changes the value but no check mark.
    void DoAfter(int action);
    // Carries the selected action out. repeating: the user asked for repeat (all or single);
    // the machine is then never restarted or powered off, whatever play mode stopped.
    void DoAfterFinishPlay(bool repeating = false);
    // Asks the system whether it lets this user restart and power off.
    bool EnableShutdownPrivilege();

    int AfterPlayAction() const { return action_; }

private:
    sys::PowerPort& power_;
    CommandStates& commands_;
    std::function<void()> closePlayer_;
    int action_ = 0;
};

// The menu keys of the four actions, by number.
inline constexpr const char* kAfterPlayKeys[] = {"Donothing", "ExitKorvel", "RestartTheComputer",
                                                 "ShutdownTheComputer"};

}  // namespace korvel::core
