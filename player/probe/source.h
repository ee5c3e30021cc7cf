#pragma once
// What a media file holds, as learnt from the outside tools: duration, start time and one record
// per audio or video stream, with the text report the player keeps for each playlist entry.

#include "player/probe/probe_context.h"

#include <QImage>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvel::probe {

inline constexpr std::int32_t kAudioStream = 1;
inline constexpr std::int32_t kVideoStream = 2;

struct StreamRecord {
    std::int32_t Type = 0;  // kAudioStream or kVideoStream
    std::int32_t Index = 0;
    std::int32_t BitRate = 0;  // kbit/s
    std::string Compression;
    float FPS = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    QImage Image;
    float SourceAR = 0;
    float DisplayAR = 0;  // 1 when unknown
    bool Interlaced = false;
    std::int32_t Channels = 0;
    std::int32_t SampleRate = 0;  // Hz
    // ms; -1 while undetermined, -2 when no frame sync was found (AVI audio only)
    std::int32_t Delay = 0;
    // Video: degrees counterclockwise the picture is turned for display (0, 90, 180, 270 as a
    // rule). Not stored: it only shapes the thumbnail.
    std::int32_t Rotation = 0;
};

// Cover art: a picture ffmpeg lists as a video stream marked "(attached pic)". Not a stream the
// player plays; a sound-only file shows it as its picture.
struct AttachedPicture {
    std::int32_t Index = 0;  // the tool's stream number
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

class clsSource {
public:
    // Probes the file; false with ctx.failureReason set when it cannot be used. Never throws: a
    // tool that cannot run and a number that cannot be read are failures with their reason.
    bool GetVideoInformation(const std::string& path, ProbeContext& ctx);

    // A stream number outside 0 to StreamCount() - 1 throws std::out_of_range.
    QImage StreamImage(std::int32_t stream) const;
    void setStreamImage(std::int32_t stream, const QImage& image);
    nlohmann::ordered_json StreamInfo(std::int32_t stream) const;
    nlohmann::ordered_json Serialize() const;
    void UnSerialize(const nlohmann::ordered_json& dictionary);

    const std::string& fileName() const { return FileName; }
    std::int32_t StreamCount() const { return static_cast<std::int32_t>(streams.size()); }
    const std::string& TimeStamp() const { return TimeStampText; }
    bool IsAVI() const { return IsAVIFile; }

    float Duration = 0;   // seconds
    float StartTime = 0;  // seconds
    std::string FileName;
    std::string TimeStampText;
    bool IsAVIFile = false;
    std::vector<StreamRecord> streams;  // in the order of the tool's stream lines

    void Reset();
};

}  // namespace korvel::probe
