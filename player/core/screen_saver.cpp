/*
 * Reads the facts again at each entry or playback change and reduces them to one held flag. The
 * port is called only when that flag flips, so inhibit and release alternate.
 */
#include "player/core/screen_saver.h"

#include "player/core/tolerant.h"

namespace korvel::core {

ScreenSaverRule::ScreenSaverRule(ScreenSaverPort* port, PlayerEvents& events, std::function<ScreenSaverFacts()> facts)
    : port_(port), events_(events), facts_(std::move(facts)) {
    events_.subscribe(*this);
}

ScreenSaverRule::~ScreenSaverRule() {
    events_.unsubscribe(*this);
    set(false);
}

void ScreenSaverRule::Apply() {
    if (closed_) return;
    const ScreenSaverFacts facts = facts_();
    if (facts.soundOnly) soundOnly_ = *facts.soundOnly;
    set(facts.settingOn && facts.playing && !soundOnly_);
}

void ScreenSaverRule::Release() {
    // Set before releasing, so that Apply can no longer take a new hold.
    closed_ = true;
    set(false);
}

void ScreenSaverRule::set(bool hold) {
    if (hold == held_) return;
    // The flag changes even without a port or when its call fails, so a failed call is not
    // repeated until the next flip.
    held_ = hold;
    if (!port_) return;
    if (hold)
        tolerant("holding off the screen saver", [&] { port_->inhibit("Playing video"); });
    else
        tolerant("letting the screen saver run", [&] { port_->release(); });
}

}  // namespace korvel::core
