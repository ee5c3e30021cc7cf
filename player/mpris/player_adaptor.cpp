/*
 * Attaches the Player adaptor to the bridge and relays the bridge's position jumps.
 */
#include "player/mpris/player_adaptor.h"

namespace korvel::mpris {

PlayerAdaptor::PlayerAdaptor(MprisBridge* bridge) : QDBusAbstractAdaptor(bridge), bridge_(bridge) {
    connect(bridge, &MprisBridge::seeked, this, &PlayerAdaptor::Seeked);
}

}  // namespace korvel::mpris
