#pragma once
// What the player needs from the probe when a file is added: the stream report, the entry
// picture, or the reason the file is refused. Probes run elsewhere (worker threads in the
// player); their answers come back on the player's thread.

#include "player/common/message_port.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvel::core {

struct ProbeOutcome {
    bool ok = false;
    std::string report;
    QImage picture;
    std::string reason;  // why the file is refused
    // Messages the probe had for the user (an unsupported audio format, a failed grab); shown
    // when the file's turn comes, before it is added or refused.
    std::vector<common::RecordedMessages::Message> notes;
};

class MediaProber {
public:
    using Done = std::function<void(ProbeOutcome)>;
    virtual ~MediaProber() = default;
    // Starts probing path. done runs on the caller's thread, later or (for a fake) at once;
    // never after CancelAll.
    virtual void Start(const std::string& path, Done done) = 0;
    // Drops every probe not yet answered and ends the tools that run for them.
    virtual void CancelAll() = 0;
};

}  // namespace korvel::core
