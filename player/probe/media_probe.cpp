/*
 * Sets up what a probe needs and hands it to clsSource as one context. Members are built in the
 * order the class declares them, work_, runner_, then ctx_, and ctx_ needs the other two, so that
 * order must stay.
 */
#include "player/probe/media_probe.h"

namespace korvel::probe {

MediaProbe::MediaProbe(const std::string& programFolder, common::MessagePort& messages, const common::NameMap& audioNames,
                       const common::NameMap& videoNames, std::function<void()> pump)
    : runner_(std::move(pump), programFolder),
      ctx_{runner_, messages, audioNames, videoNames, ToolPath(programFolder, "ffmpeg"),
           ToolPath(programFolder, "mpgtx"), ToolPath(programFolder, "ffprobe"), work_.files()} {
    // The file name is simply appended, so programFolder has to end with a separator.
    ctx_.defaultVideoPicture.load(QString::fromStdString(programFolder + "Video.JPG"));
    ctx_.defaultAudioPicture.load(QString::fromStdString(programFolder + "Audio.JPG"));
}

bool MediaProbe::GetVideoInformation(const std::string& path, clsSource& source) {
    return source.GetVideoInformation(path, ctx_);
}

std::string CannotOpenFileText(const std::string& path, const std::string& reason) {
    return "Cannot open file <" + path + ">\r\n" + reason;
}

}  // namespace korvel::probe
