#pragma once
// The player's probe of a file before it joins the playlist, on the media probe.

#include "player/core/media_prober.h"
#include "player/probe/media_probe.h"

namespace korvel::app {

class FileProber : public core::MediaProber {
public:
    explicit FileProber(probe::MediaProbe& probe) : probe_(probe) {}
    core::ProbeOutcome Probe(const std::string& path) override;

private:
    probe::MediaProbe& probe_;
};

}  // namespace korvel::app
