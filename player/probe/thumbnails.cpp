#include "player/probe/thumbnails.h"

#include "player/common/number_format.h"
#include "player/common/path_text.h"
#include "player/common/rounding.h"
#include "player/probe/source.h"

#include <cstdio>
#include <filesystem>

namespace korvel::probe {

namespace {
constexpr double kBoxWidth = 90;
constexpr double kBoxHeight = 72;

int evenSide(double side) {
    const int rounded = common::RoundToInt32(side);
    return rounded % 2 != 0 ? rounded + 1 : rounded;
}
}  // namespace

std::pair<int, int> ThumbnailSize(int width, int height) {
    double factor = 1;
    if (width != 0 && height != 0)
        factor = height / kBoxHeight >= width / kBoxWidth ? kBoxHeight / height : kBoxWidth / width;
    return {evenSide(width * factor), evenSide(height * factor)};
}

float GrabPosition(float duration) { return duration >= 2 ? duration * 0.1f : 1.0f; }

ToolCommand GrabThumbnailCommand(const std::string& ffmpeg, const std::string& path, int width, int height,
                                 float position, const std::string& imageFile) {
    // The seek stays before the input (fast); the frame count is an output option today.
    return ToolCommand{{ffmpeg, "-ss", common::FormatSingle(position), "-i", FileArgument(path), "-vframes",
                        "1", "-sws_flags", "fast_bilinear", "-an", "-analyzeduration", "5M", "-s",
                        std::to_string(width) + "x" + std::to_string(height), "-f", "image2", imageFile}};
}

std::optional<QImage> GrabThumbnail(const std::string& path, int width, int height, float position,
                                    ProbeContext& ctx) {
    const std::string& image = ctx.work.image;
    std::error_code ignored;
    std::filesystem::remove(image, ignored);
    try {
        // The grab runs in the tool's folder, the probe in the current one: a relative path is
        // taken from the current folder, as the probe took it.
        ctx.runner.RunShellCommand(
            GrabThumbnailCommand(ctx.ffmpeg, common::AbsolutePath(path), width, height, position, image),
            true, true, ctx.grabTimeoutMs);
    } catch (const ToolError&) {
        // no tool, no picture
    }
    if (!std::filesystem::exists(image, ignored)) return std::nullopt;
    QImage picture(QString::fromStdString(image));
    std::filesystem::remove(image, ignored);
    if (picture.isNull()) return std::nullopt;
    return picture;
}

void MakePictures(clsSource& source, const std::string& path, ProbeContext& ctx) {
    bool hasVideo = false;
    for (StreamRecord& stream : source.streams) {
        if (stream.Type != kVideoStream) continue;
        stream.Image = ctx.defaultVideoPicture;
        hasVideo = true;
    }
    if (hasVideo) ctx.entryPicture = ctx.defaultVideoPicture;

    for (StreamRecord& stream : source.streams) {
        if (stream.Type != kVideoStream) continue;
        const auto [width, height] = ThumbnailSize(stream.Width, stream.Height);
        if (auto picture = GrabThumbnail(path, width, height, GrabPosition(source.Duration), ctx)) {
            stream.Image = *picture;
            ctx.entryPicture = *picture;
        } else {
            ctx.messages.showMessage("Cannot render thumbnail for " + path + ". The video codec may be unsupported.",
                                     common::MessageIcon::Exclamation, ctx.caption);
            stream.Image = ctx.defaultVideoPicture;
            ctx.entryPicture = ctx.defaultVideoPicture;
        }
    }

    // Sound only: the audio picture, also for several audio streams (rather than whatever
    // picture the previous file left behind).
    if (!hasVideo && !source.streams.empty()) {
        for (StreamRecord& stream : source.streams) stream.Image = ctx.defaultAudioPicture;
        ctx.entryPicture = ctx.defaultAudioPicture;
    }
}

}  // namespace korvel::probe
