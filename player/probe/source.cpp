/*
 * Builds a clsSource from what ffmpeg prints about a file, and turns it into JSON and back.
 * GetVideoInformation runs the tools one after another through RunAndRead, with ffprobe asked only
 * when the parsed text is marked untrusted, then refines the records with AVI delays and mpgtx's
 * values before it makes pictures and the report. Later steps rely on earlier ones, above all on
 * the removal of video without a size. A failed probe ends with the object reset and the reason in
 * the context. Serialize and UnSerialize share their key names and must change together.
 */
#include "player/probe/source.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "player/common/file_check.h"
#include "player/common/rounding.h"
#include "player/probe/avi_delay.h"
#include "player/probe/ffprobe_streams.h"
#include "player/probe/mpeg_info.h"
#include "player/probe/stream_lines.h"
#include "player/probe/stream_report.h"
#include "player/probe/thumbnails.h"

namespace korvel::probe {

namespace {

using Json = nlohmann::ordered_json;

// ffmpeg describes a file in a few kilobytes; a capture far beyond that is not read whole.
constexpr std::size_t kMaxCaptureBytes = 16 * 1024 * 1024;

// The capture files live only during a probe, whichever way it ends.
class WorkFilesRemoved {
public:
    explicit WorkFilesRemoved(const WorkFiles& files) : files_(files) {}
    ~WorkFilesRemoved() {
        // The error_code form of remove does not report a failure by throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        for (const std::string* file : {&files_.analyse, &files_.mpgtx})
            if (!file->empty()) std::filesystem::remove(*file, ignored);
    }
    WorkFilesRemoved(const WorkFilesRemoved&) = delete;
    WorkFilesRemoved& operator=(const WorkFilesRemoved&) = delete;

private:
    const WorkFiles& files_;
};

// Runs one tool with its output sent to captureFile, returns at most kMaxCaptureBytes of it and
// deletes the file, so that the same path can serve the next tool. A file whose size cannot be had
// gives an empty string. When the runner throws, the deletion here is skipped and WorkFilesRemoved
// does it.
std::string RunAndRead(const ToolCommand& command, const std::string& captureFile, int timeoutMs,
                       ProbeContext& ctx) {
    ctx.runner.RunPipedCommand(command, captureFile, "", timeoutMs);
    std::error_code ignored;
    const auto size = std::filesystem::file_size(captureFile, ignored);
    std::string capture(ignored ? 0 : std::min<std::uintmax_t>(size, kMaxCaptureBytes), '\0');
    std::ifstream in(captureFile, std::ios::binary);
    in.read(capture.data(), static_cast<std::streamsize>(capture.size()));
    capture.resize(static_cast<std::size_t>(in.gcount()));
    std::filesystem::remove(captureFile, ignored);
    return capture;
}

// What mpgtx adds to ffmpeg's values. Only a refinement: when mpgtx is missing, fails or runs
// out of time, ffmpeg's values stand.
MpegInfo MpegRefinement(const std::string& file, ProbeContext& ctx) {
    const ToolCommand mpgtx{{ctx.mpgtx, "-i", file}};
    try {
        return ReadMpegInfo(RunAndRead(mpgtx, ctx.work.mpgtx, ctx.probeTimeoutMs, ctx), {mpgtx.text(), file});
    } catch (const ToolError&) {
        // Only ToolError is absorbed; another exception fails the whole probe in
        // GetVideoInformation.
        return {};
    }
}

// What ffprobe's JSON tells of the file; a tool that fails, or an answer that is no such
// description, leaves the file unread.
AnalyseResult StructuredAnalyse(const std::string& file, ProbeContext& ctx) {
    const ToolCommand ffprobe = FfprobeCommand(ctx.ffprobe, file);
    const std::string capture = RunAndRead(ffprobe, ctx.work.analyse, ctx.probeTimeoutMs, ctx);
    // The empty file name turns off ToolOutput's name replacement: just the echoed command goes
    // and the JSON stays as ffprobe wrote it.
    auto analyse = ReadFfprobeJson(ToolOutput(capture, {ffprobe.text(), ""}), ctx.audioNames, ctx.videoNames);
    if (!analyse) throw UnreadableInformation();
    return std::move(*analyse);
}

// The file's last change, as local "YYYY-MM-DD HH:MM:SS"; empty when it cannot be had.
std::string ModifiedTimeText(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {};
    std::tm local{};
    if (::localtime_r(&status.st_mtime, &local) == nullptr) return {};
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) ? text : "";
}

// The AVI reader's stream numbers are the tool's stream numbers; a delay whose stream has no
// audio record (dropped, or not seen by the tool) is left out.
void ApplyAviDelays(const clsAVIDelay& avi, std::vector<StreamRecord>& streams) {
    for (std::int32_t i = 0; i < avi.StreamCount(); ++i) {
        if (!avi.StreamIsAudio(i)) continue;
        // Matched by Index and not by place in the vector, since dropped streams leave gaps: with
        // audio stream 1 dropped, stream 2 sits at place 1.
        for (StreamRecord& record : streams)
            if (record.Type == kAudioStream && record.Index == i) record.Delay = avi.StreamDelay(i);
    }
}

// A missing key or a value of another type reads as 0 instead of throwing; the three readers below
// do likewise with their own empty value. Reading through double takes 48000.0 as well as 48000.
std::int32_t IntegerOf(const Json& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_number() ? common::RoundToInt32(it->get<double>()) : 0;
}

float SingleOf(const Json& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_number() ? static_cast<float>(it->get<double>()) : 0.0f;
}

std::string TextOf(const Json& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BooleanOf(const Json& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

bool clsSource::GetVideoInformation(const std::string& path, ProbeContext& ctx) {
    Reset();
    // Refused before any tool runs: a FIFO or a device would hold it until its time limit, and a
    // folder is no media file. A missing file is the tool's to report.
    if (struct stat info {}; ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        ctx.failureReason = common::NotARegularFile(path).value_or("") + ".";
        return false;
    }
    // Stands outside the try block and before the first tool, so each way out from here on removes
    // the capture files.
    const WorkFilesRemoved removed(ctx.work);
    try {
        // The tools get this form of the name; code that opens the file itself uses path.
        const std::string file = FileArgument(path);
        const ToolCommand probe{{ctx.ffmpeg, "-i", file, "-analyzeduration", "30000"}};
        const std::string capture = RunAndRead(probe, ctx.work.analyse, ctx.probeTimeoutMs, ctx);
        if (capture.empty()) throw UnreadableInformation();

        AnalyseResult analyse = ReadAnalyse(capture, ctx.audioNames, ctx.videoNames, {probe.text(), file});
        // Tag text among the stream lines: this file's streams come from ffprobe's JSON instead.
        if (analyse.untrusted) analyse = StructuredAnalyse(file, ctx);
        // Told before the failure checks, so a file whose sole stream was dropped still names the
        // format before it fails with kNoStreamsText.
        for (const std::string& compression : analyse.droppedAudio)
            ctx.messages.showMessage("The audio format " + compression + " in file " + path +
                                         " is currently unsupported. It will not be added to the project.",
                                     common::MessageIcon::Exclamation, ctx.caption);
        Duration = analyse.duration;
        StartTime = analyse.startTime;
        streams = std::move(analyse.streams);
        // Has to come before the test for no streams, so that a file with nothing but sizeless
        // video counts as empty.
        RemoveUnusableVideo(streams);
        if (!analyse.failure && streams.empty()) analyse.failure = kNoStreamsText;
        if (analyse.failure) {
            ctx.failureReason = *analyse.failure;
            Reset();
            return false;
        }
        FileName = path;

        if (clsAVIDelay avi; avi.OpenFile(path)) {
            IsAVIFile = true;
            ApplyAviDelays(avi, streams);
        }

        if (IsMpegPath(path)) {
            // The bit rate is worked out after mpgtx's values are in, and the iterator is taken
            // only then because ApplyMpegInfo receives the vector itself. Just the first video
            // stream gets the result.
            ApplyMpegInfo(MpegRefinement(file, ctx), streams);
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            const auto video = std::find_if(streams.begin(), streams.end(),
                                            [](const StreamRecord& r) { return r.Type == kVideoStream; });
            if (!error && video != streams.end())
                if (const auto bitRate = MpegVideoBitRate(size, Duration, streams)) video->BitRate = *bitRate;
        }

        for (StreamRecord& record : streams) {
            if (record.Type != kVideoStream) continue;
            // RemoveUnusableVideo keeps only positive heights, which this division needs; 720 by
            // 576 gives 1.25.
            record.SourceAR = static_cast<float>(record.Width) / static_cast<float>(record.Height);
            if (record.DisplayAR == 0) record.DisplayAR = 1;
        }

        MakePictures(*this, path, ctx, analyse.attachedPictures);
        ctx.streamReport = StreamReport(*this);
        TimeStampText = ModifiedTimeText(path);
        return true;
    } catch (const ToolError& error) {
        ctx.failureReason = error.what();
    } catch (const UnreadableInformation& error) {
        ctx.failureReason = error.what();
    } catch (const std::exception&) {
        // Last of the handlers, since std::exception would also match more specific types derived
        // from it and their reason would be lost.
        ctx.failureReason = kUnreadableInformationText;
    }
    Reset();
    return false;
}

// A negative number turns into a huge unsigned index, so at() throws for it as it does past the
// end.
QImage clsSource::StreamImage(std::int32_t stream) const { return streams.at(stream).Image; }

void clsSource::setStreamImage(std::int32_t stream, const QImage& image) { streams.at(stream).Image = image; }

nlohmann::ordered_json clsSource::StreamInfo(std::int32_t stream) const {
    const StreamRecord& r = streams.at(stream);
    Json info = Json::object();
    if (r.Type == kAudioStream) {
        info["Channels"] = r.Channels;
        info["SampleRate"] = r.SampleRate;
        info["Delay"] = r.Delay;
    } else if (r.Type == kVideoStream) {
        info["FPS"] = r.FPS;
        info["Width"] = r.Width;
        info["Height"] = r.Height;
        info["SourceAR"] = r.SourceAR;
        info["DisplayAR"] = r.DisplayAR;
        info["Interlaced"] = r.Interlaced;
    }
    info["Type"] = r.Type;
    info["Index"] = r.Index;
    info["Duration"] = Duration;
    info["StartTime"] = StartTime;
    info["Compression"] = r.Compression;
    info["BitRate"] = r.BitRate;
    return info;
}

nlohmann::ordered_json clsSource::Serialize() const {
    Json whole = Json::object();
    whole["FileName"] = FileName;
    whole["Duration"] = Duration;
    whole["StartTime"] = StartTime;
    whole["TimeStamp"] = TimeStampText;
    whole["IsAVI"] = IsAVIFile;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // Each field below is written whatever the stream's type, so UnSerialize needs no cases.
        // Image and Rotation are not kept.
        const StreamRecord& r = streams[i];
        Json record = Json::object();
        record["Type"] = r.Type;
        record["Index"] = r.Index;
        record["Compression"] = r.Compression;
        record["BitRate"] = r.BitRate;
        record["FPS"] = r.FPS;
        record["Width"] = r.Width;
        record["Height"] = r.Height;
        record["Channels"] = r.Channels;
        record["SampleRate"] = r.SampleRate;
        record["Delay"] = r.Delay;
        record["SourceAR"] = r.SourceAR;
        record["DisplayAR"] = r.DisplayAR;
        record["Interlaced"] = r.Interlaced;
        whole["Stream" + std::to_string(i)] = std::move(record);
    }
    return whole;
}

void clsSource::UnSerialize(const nlohmann::ordered_json& dictionary) {
    Reset();
    if (!dictionary.is_object()) return;
    FileName = TextOf(dictionary, "FileName");
    Duration = SingleOf(dictionary, "Duration");
    StartTime = SingleOf(dictionary, "StartTime");
    TimeStampText = TextOf(dictionary, "TimeStamp");
    IsAVIFile = BooleanOf(dictionary, "IsAVI");
    for (const auto& [key, value] : dictionary.items()) {
        // The number after "Stream" is not read: records follow the dictionary's order, which
        // ordered_json keeps as inserted, so Stream10 comes after Stream9 and not between Stream1
        // and Stream2.
        if (!key.starts_with("Stream")) continue;
        // An entry that is no object still adds a record of zeros and empty text, so the streams
        // after it keep their numbers. The reference extends the life of the temporary this
        // expression makes.
        const Json& stored = value.is_object() ? value : Json::object();
        StreamRecord r;
        r.Type = IntegerOf(stored, "Type");
        r.Index = IntegerOf(stored, "Index");
        r.Compression = TextOf(stored, "Compression");
        r.BitRate = IntegerOf(stored, "BitRate");
        r.FPS = SingleOf(stored, "FPS");
        r.Width = IntegerOf(stored, "Width");
        r.Height = IntegerOf(stored, "Height");
        r.Channels = IntegerOf(stored, "Channels");
        r.SampleRate = IntegerOf(stored, "SampleRate");
        r.Delay = IntegerOf(stored, "Delay");
        r.SourceAR = SingleOf(stored, "SourceAR");
        r.DisplayAR = SingleOf(stored, "DisplayAR");
        r.Interlaced = BooleanOf(stored, "Interlaced");
        streams.push_back(std::move(r));
    }
}

// Clears everything a probe or UnSerialize fills in, so nothing from an earlier file shows
// through.
void clsSource::Reset() {
    Duration = 0;
    StartTime = 0;
    FileName.clear();
    TimeStampText.clear();
    IsAVIFile = false;
    streams.clear();
}

}  // namespace korvel::probe
