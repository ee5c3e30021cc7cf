#pragma once
// Thumbnail pictures: the size a stream's frame is grabbed at, where in the file, the grab
// itself with ffmpeg, and the choice of the entry picture for a probed file.

#include "player/probe/probe_context.h"
#include "player/probe/source.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel::probe {

// Fitted into the 90 × 72 box, proportions kept, both sides even and no side below 2 (a
// 4000 × 8 strip gives 90 × 2).
std::pair<int, int> ThumbnailSize(int width, int height);
// The size a video stream is grabbed at: fitted with its sides as shown, so a stream turned a
// quarter for display (ffmpeg turns the frame upright when it grabs) is fitted upright.
std::pair<int, int> GrabSize(const StreamRecord& stream);
// Inside the file: a tenth in from 2 seconds on; below that 1 second when half a second of the
// file is left after it, else the first frame (0).
float GrabPosition(float duration);
// The ffmpeg command that writes one frame of path at position as a width × height JPEG. The
// command runs in the tool's folder: a relative path there names another file (GrabThumbnail
// passes an absolute one).
ToolCommand GrabThumbnailCommand(const std::string& ffmpeg, const std::string& path, int width, int height,
                                 float position, const std::string& imageFile);
// The ffmpeg command that writes an attached picture (cover art), stream number stream of path,
// as a width × height JPEG. No seek: a cover has one frame, at the start.
ToolCommand CoverPictureCommand(const std::string& ffmpeg, const std::string& path, std::int32_t stream,
                                int width, int height, const std::string& imageFile);
// Runs the grab; no picture when the tool wrote none. A relative path is taken from the current
// folder.
std::optional<QImage> GrabThumbnail(const std::string& path, int width, int height, float position,
                                    ProbeContext& ctx);
// Gives every stream its picture and sets ctx.entryPicture (after the stream list is final). A
// grab that writes nothing past the start is tried once more at the start (a video stream may end
// before the file does). A sound-only file with cover art shows its first cover.
void MakePictures(clsSource& source, const std::string& path, ProbeContext& ctx,
                  const std::vector<AttachedPicture>& covers = {});

}  // namespace korvel::probe
