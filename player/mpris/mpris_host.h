#pragma once
// What MPRIS asks of the application around the player: the window to the front, or the
// player closed through its usual shutdown sequence.

namespace korvel::mpris {

class MprisHost {
public:
    virtual ~MprisHost() = default;
    virtual void Raise() = 0;
    // Closes the main window; the window's close runs the shutdown sequence.
    virtual void Quit() = 0;
};

}  // namespace korvel::mpris
