#pragma once
// What the player needs from the probe when a file is added: the stream report, the entry
// picture, or the reason the file is refused.

#include <QImage>
#include <string>

namespace korvel::core {

struct ProbeOutcome {
    bool ok = false;
    std::string report;
    QImage picture;
    std::string reason;  // why the file is refused
};

class MediaProber {
public:
    virtual ~MediaProber() = default;
    virtual ProbeOutcome Probe(const std::string& path) = 0;
};

}  // namespace korvel::core
