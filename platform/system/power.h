#pragma once
// The power port: asking the system to restart or to power off, as the after-playing actions
// do. The real one asks logind; tests always use a fake, so that no test can ever restart or
// power off the machine they run on.

namespace korvel::sys {

class PowerPort {
public:
    virtual ~PowerPort() = default;
    // Whether the system lets this user restart and power off without asking for a password.
    virtual bool mayShutDown() = 0;
    // Requests that return at once; never forced, never asking the user. Whether the system
    // follows them is not reported: a refusal leaves the player running, stopped.
    virtual void reboot() = 0;
    virtual void powerOff() = 0;
};

// Refuses everything: the player without a power port.
class NoPower : public PowerPort {
public:
    bool mayShutDown() override { return false; }
    void reboot() override {}
    void powerOff() override {}
};

}  // namespace korvel::sys
