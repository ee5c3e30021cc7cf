#pragma once
// One probe setup shared by the player and korvel-mediainfo: the private work folder, the tool
// runner and the probe context, so both take exactly the same path from a file to its report.

#include "player/probe/piped_tool_runner.h"
#include "player/probe/probe_context.h"
#include "player/probe/source.h"
#include "player/probe/work_folder.h"

#include <functional>
#include <string>

namespace korvel::probe {

class MediaProbe {
public:
    // pump: lets pending messages be processed while a tool runs (may be empty).
    MediaProbe(const std::string& programFolder, common::MessagePort& messages, const common::NameMap& audioNames,
               const common::NameMap& videoNames, std::function<void()> pump);

    // Probes path into source; false with context().failureReason set when the file is refused.
    bool GetVideoInformation(const std::string& path, clsSource& source);

    ProbeContext& context() { return ctx_; }

private:
    WorkFolder work_;
    PipedToolRunner runner_;
    ProbeContext ctx_;
};

// "Cannot open file <path>" and the reason, as the player refuses a file.
std::string CannotOpenFileText(const std::string& path, const std::string& reason);

}  // namespace korvel::probe
