#include "player/probe/thumbnails.h"

#include "player/common/number_format.h"
#include "player/common/path_text.h"
#include "player/common/rounding.h"
#include "player/probe/source.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace korvel::probe {

namespace {
constexpr double kBoxWidth = 90;
constexpr double kBoxHeight = 72;

// Even, as the picture codecs want, and at least 2 (a side of 0 is no picture).
int evenSide(double side) {
    const int rounded = std::max(common::RoundToInt32(side), 2);
    return rounded % 2 != 0 ? rounded + 1 : rounded;
}

// A whole number of quarter turns, odd: the picture is shown with its sides swapped.
bool turnedAQuarter(std::int32_t rotation) {
    const std::int32_t quarters = common::RoundToInt32(rotation / 90.0);
    return quarters % 2 != 0;
}
}  // namespace

std::pair<int, int> ThumbnailSize(int width, int height) {
    // A stream without a size is never grabbed (the probe drops it); it keeps its numbers.
    if (width <= 0 || height <= 0) return {width, height};
    const double factor = height / kBoxHeight >= width / kBoxWidth ? kBoxHeight / height : kBoxWidth / width;
    return {evenSide(width * factor), evenSide(height * factor)};
}

std::pair<int, int> GrabSize(const StreamRecord& stream) {
    return turnedAQuarter(stream.Rotation) ? ThumbnailSize(stream.Height, stream.Width)
                                           : ThumbnailSize(stream.Width, stream.Height);
}

float GrabPosition(float duration) {
    if (duration >= 2) return duration * 0.1f;
    return duration >= 1.5f ? 1.0f : 0.0f;
}

ToolCommand GrabThumbnailCommand(const std::string& ffmpeg, const std::string& path, int width, int height,
                                 float position, const std::string& imageFile) {
    // The seek stays before the input (fast); the frame count is an output option today.
    return ToolCommand{{ffmpeg, "-ss", common::FormatSingle(position), "-i", FileArgument(path), "-vframes",
                        "1", "-sws_flags", "fast_bilinear", "-an", "-analyzeduration", "5M", "-s",
                        std::to_string(width) + "x" + std::to_string(height), "-f", "image2", imageFile}};
}

ToolCommand CoverPictureCommand(const std::string& ffmpeg, const std::string& path, std::int32_t stream,
                                int width, int height, const std::string& imageFile) {
    return ToolCommand{{ffmpeg, "-i", FileArgument(path), "-map", "0:" + std::to_string(stream), "-vframes", "1",
                        "-sws_flags", "fast_bilinear", "-s", std::to_string(width) + "x" + std::to_string(height),
                        "-f", "image2", imageFile}};
}

namespace {
// Runs one grab command that writes ctx.work.image; the picture, if it wrote one.
std::optional<QImage> RunGrab(const ToolCommand& command, ProbeContext& ctx) {
    const std::string& image = ctx.work.image;
    std::error_code ignored;
    std::filesystem::remove(image, ignored);
    try {
        ctx.runner.RunShellCommand(command, true, true, ctx.grabTimeoutMs);
    } catch (const ToolError&) {
        // no tool, no picture
    }
    if (!std::filesystem::exists(image, ignored)) return std::nullopt;
    QImage picture(QString::fromStdString(image));
    std::filesystem::remove(image, ignored);
    if (picture.isNull()) return std::nullopt;
    return picture;
}

// The first cover with a size, fitted into the box.
std::optional<QImage> CoverPicture(const std::string& path, const std::vector<AttachedPicture>& covers,
                                   ProbeContext& ctx) {
    for (const AttachedPicture& cover : covers) {
        if (cover.Width <= 0 || cover.Height <= 0) continue;
        const auto [width, height] = ThumbnailSize(cover.Width, cover.Height);
        return RunGrab(CoverPictureCommand(ctx.ffmpeg, common::AbsolutePath(path), cover.Index, width, height,
                                           ctx.work.image),
                       ctx);
    }
    return std::nullopt;
}
}  // namespace

std::optional<QImage> GrabThumbnail(const std::string& path, int width, int height, float position,
                                    ProbeContext& ctx) {
    // The grab runs in the tool's folder, the probe in the current one: a relative path is taken
    // from the current folder, as the probe took it.
    return RunGrab(GrabThumbnailCommand(ctx.ffmpeg, common::AbsolutePath(path), width, height, position,
                                        ctx.work.image),
                   ctx);
}

void MakePictures(clsSource& source, const std::string& path, ProbeContext& ctx,
                  const std::vector<AttachedPicture>& covers) {
    bool hasVideo = false;
    for (StreamRecord& stream : source.streams) {
        if (stream.Type != kVideoStream) continue;
        stream.Image = ctx.defaultVideoPicture;
        hasVideo = true;
    }
    if (hasVideo) ctx.entryPicture = ctx.defaultVideoPicture;

    for (StreamRecord& stream : source.streams) {
        if (stream.Type != kVideoStream) continue;
        const auto [width, height] = GrabSize(stream);
        const float position = GrabPosition(source.Duration);
        auto picture = GrabThumbnail(path, width, height, position, ctx);
        if (!picture && position > 0) picture = GrabThumbnail(path, width, height, 0, ctx);
        if (picture) {
            stream.Image = *picture;
            ctx.entryPicture = *picture;
        } else {
            ctx.messages.showMessage("Cannot render thumbnail for " + path + ". The video codec may be unsupported.",
                                     common::MessageIcon::Exclamation, ctx.caption);
            stream.Image = ctx.defaultVideoPicture;
            ctx.entryPicture = ctx.defaultVideoPicture;
        }
    }

    // Sound only: its cover, else the audio picture, also for several audio streams (rather
    // than whatever picture the previous file left behind).
    if (!hasVideo && !source.streams.empty()) {
        const QImage picture = CoverPicture(path, covers, ctx).value_or(ctx.defaultAudioPicture);
        for (StreamRecord& stream : source.streams) stream.Image = picture;
        ctx.entryPicture = picture;
    }
}

}  // namespace korvel::probe
