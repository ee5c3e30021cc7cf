#pragma once
// Thumbnail pictures: the size a stream's frame is grabbed at, where in the file, the grab
// itself with ffmpeg, and the choice of the entry picture for a probed file.

#include "player/probe/probe_context.h"

#include <QImage>
#include <optional>
#include <string>
#include <utility>

namespace korvel::probe {

class clsSource;

// Fitted into the 90 × 72 box, proportions kept, both sides even.
std::pair<int, int> ThumbnailSize(int width, int height);
// A tenth into the file, or 1 second for files shorter than 2 seconds.
float GrabPosition(float duration);
// The ffmpeg command that writes one frame of path at position as a width × height JPEG. The
// command runs in the tool's folder: a relative path there names another file (GrabThumbnail
// passes an absolute one).
ToolCommand GrabThumbnailCommand(const std::string& ffmpeg, const std::string& path, int width, int height,
                                 float position, const std::string& imageFile);
// Runs the grab; no picture when the tool wrote none. A relative path is taken from the current
// folder.
std::optional<QImage> GrabThumbnail(const std::string& path, int width, int height, float position,
                                    ProbeContext& ctx);
// Gives every stream its picture and sets ctx.entryPicture (after the stream list is final).
void MakePictures(clsSource& source, const std::string& path, ProbeContext& ctx);

}  // namespace korvel::probe
