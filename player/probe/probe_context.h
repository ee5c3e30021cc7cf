#pragma once
// Everything one probe needs from the program around it, and the program-wide results a probe
// leaves behind for the caller (the stream report, the failure reason, the entry picture).

#include "player/common/name_map.h"
#include "player/common/message_port.h"
#include "player/probe/tool_runner.h"

#include <QImage>
#include <string>

namespace korvel::probe {

// The work files of this process, in its private work folder.
struct WorkFiles {
    std::string analyse;  // ffmpeg's description of the file
    std::string mpgtx;    // mpgtx's description of an MPEG file
    std::string image;    // the grabbed frame (JPEG)
};

struct ProbeContext {
    ToolRunner& runner;
    common::MessagePort& messages;
    const common::NameMap& audioNames;
    const common::NameMap& videoNames;
    std::string ffmpeg{};  // program paths (ToolPath)
    std::string mpgtx{};
    std::string ffprobe{};  // asked only when ffmpeg's text cannot tell the streams for sure
    WorkFiles work{};
    QImage defaultVideoPicture{};
    QImage defaultAudioPicture{};
    std::string caption = "Lindqvar Korvel";  // the program's title, for message boxes
    int probeTimeoutMs = 30000;
    int grabTimeoutMs = 20000;

    // Left behind by the last probe.
    std::string streamReport{};
    std::string failureReason{};  // set on a failure only, never cleared
    QImage entryPicture{};
};

}  // namespace korvel::probe
