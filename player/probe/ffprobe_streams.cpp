/*
 * Builds the ffprobe command and turns the JSON it prints into an AnalyseResult. Values are looked
 * up through field, so a missing key ends as an empty text, a 0 or nullopt instead of an
 * exception. ReadFfprobeJson checks the document first, then the duration, and walks the streams
 * only when both hold. Audio ends in streams or droppedAudio, video in streams or
 * attachedPictures, and other stream types are passed over.
 */
#include "player/probe/ffprobe_streams.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "player/common/rounding.h"

namespace korvel::probe {

namespace {

using Json = nlohmann::json;

// The result points into object, so it must not be used after the parsed document is gone.
const Json* field(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string textOf(const Json& object, const char* key) {
    const Json* value = field(object, key);
    // A value of another type counts as missing, because get would throw on it.
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// ffprobe writes some numbers as text ("44100", "3.003000"); either form is taken.
std::optional<double> numberOf(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (!value->is_string()) return std::nullopt;
    const std::string text = value->get<std::string>();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: "N/A" and "12 kb" are refused, and so is "inf", which
    // strtod itself accepts.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::int32_t wholeNumber(std::optional<double> value) { return value ? common::RoundToInt32(*value) : 0; }

// "30000/1001" as ffmpeg prints a frame rate: two decimals, whole thousands as "1k", below one
// hundredth four decimals.
float frameRateOf(const std::string& fraction) {
    const auto slash = fraction.find('/');
    if (slash == std::string::npos) return 0;
    // strtod stops at the slash, so the numerator can be read from the whole text.
    const double num = std::strtod(fraction.c_str(), nullptr);
    const double den = std::strtod(fraction.c_str() + slash + 1, nullptr);
    // den is tested before anything is divided, so "0/0" gives 0. The 1e9 limit keeps rate * 100
    // well inside the range of llround.
    if (den == 0 || num == 0 || !std::isfinite(num / den) || std::fabs(num / den) > 1e9) return 0;
    const double rate = num / den;
    // 30000/1001 is 29.97003, which makes 2997 hundredths and returns 29.97.
    const auto hundredths = std::llround(rate * 100);
    // 1/250 is 0.004, which rounds to no hundredths at all, so it is kept to four decimals instead
    // of becoming 0.
    if (hundredths == 0) return static_cast<float>(std::round(rate * 10000) / 10000);
    if (hundredths % 100000 == 0) return static_cast<float>(std::round(rate / 1000) * 1000);
    return static_cast<float>(static_cast<double>(hundredths) / 100);
}

std::string codecOf(const Json& stream) {
    const std::string name = textOf(stream, "codec_name");
    if (!name.empty() && name != "none") return name;
    // A codec ffmpeg cannot name goes by its tag, as ffmpeg's text names it.
    const std::string tag = textOf(stream, "codec_tag_string");
    // Gives text such as "abcd / 0x64636261". Without a tag the name stays as it was, empty or
    // "none".
    return tag.empty() ? name : tag + " / " + textOf(stream, "codec_tag");
}

std::int32_t kiloBitsOf(const Json& stream) {
    const auto bits = numberOf(stream, "bit_rate");
    // Rounded down to whole thousands: 127999 bits give 127. A missing, zero or negative rate
    // gives 0.
    return bits && *bits > 0 ? wholeNumber(std::floor(*bits / 1000)) : 0;
}

std::int32_t rotationOf(const Json& stream) {
    // Side data goes before the "rotate" tag, and the first item with a readable rotation decides.
    if (const Json* sideData = field(stream, "side_data_list"); sideData && sideData->is_array())
        for (const Json& item : *sideData)
            if (const auto degrees = numberOf(item, "rotation")) {
                const std::int32_t whole = common::RoundToInt32(std::fmod(*degrees, 360.0));
                // Brings the angle into 0..359, since % keeps the sign: -90 becomes 270, and
                // 359.7, rounded to 360, becomes 0.
                return (whole % 360 + 360) % 360;
            }
    if (const Json* tags = field(stream, "tags"); tags && field(*tags, "rotate"))
        return RotateTagRotation(textOf(*tags, "rotate"));
    return 0;
}

}  // namespace

ToolCommand FfprobeCommand(const std::string& ffprobe, const std::string& file) {
    return {{ffprobe, "-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", file}};
}

std::optional<AnalyseResult> ReadFfprobeJson(std::string_view json, const common::NameMap& audioNames,
                                             const common::NameMap& videoNames) {
    // The last argument turns parse exceptions off. Bad JSON then gives a discarded value, which
    // is no object, so both field calls return null for it.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    const Json* streams = field(root, "streams");
    const Json* format = field(root, "format");
    if (root.is_discarded() || !streams || !streams->is_array() || !format || !format->is_object())
        return std::nullopt;

    AnalyseResult result;
    result.inputSeen = true;
    // ffmpeg prints the duration to the nearest hundredth.
    result.duration = static_cast<float>(std::floor(numberOf(*format, "duration").value_or(0) * 100 + 0.5) / 100);
    result.startTime = static_cast<float>(numberOf(*format, "start_time").value_or(0));
    // The negated comparison also catches NaN. A duration of 0.004 has already been rounded to 0
    // and fails here like a missing one.
    if (!(result.duration > 0) || !std::isfinite(result.duration)) {
        result.duration = 0;
        result.failure = kIncompleteFileText;
        // The description itself was readable, so the caller gets a result with a failure text and
        // no streams, not nullopt.
        return result;
    }
    for (const Json& stream : *streams) {
        const std::string type = textOf(stream, "codec_type");
        StreamRecord record;
        record.Index = wholeNumber(numberOf(stream, "index"));
        if (type == "audio") {
            record.Type = kAudioStream;
            // A codec the map does not know keeps the name codecOf gave it.
            record.Compression = audioNames.find(codecOf(stream)).value_or(codecOf(stream));
            record.SampleRate = wholeNumber(numberOf(stream, "sample_rate"));
            record.Channels = wholeNumber(numberOf(stream, "channels"));
            if (record.Channels == 5) record.Channels = 6;  // as ChannelCount counts it
            record.BitRate = kiloBitsOf(stream);
            // Tested on the name after mapping, so a change to the audio map can change which
            // streams are dropped.
            if (IsUnsupportedAudio(record.Compression))
                result.droppedAudio.push_back(record.Compression);
            else
                result.streams.push_back(std::move(record));
        } else if (type == "video") {
            record.Type = kVideoStream;
            record.Compression = videoNames.find(codecOf(stream)).value_or(codecOf(stream));
            record.Width = wholeNumber(numberOf(stream, "width"));
            record.Height = wholeNumber(numberOf(stream, "height"));
            record.FPS = frameRateOf(textOf(stream, "avg_frame_rate"));
            record.BitRate = kiloBitsOf(stream);
            record.Rotation = rotationOf(stream);
            // Cover pictures arrive as video streams. They are set apart with just their index and
            // size so that they are not taken for the film; a stream without a disposition counts
            // as ordinary video.
            const Json* disposition = field(stream, "disposition");
            if (disposition && wholeNumber(numberOf(*disposition, "attached_pic")) != 0)
                result.attachedPictures.push_back({record.Index, record.Width, record.Height});
            else
                result.streams.push_back(std::move(record));
        }
    }
    return result;
}

}  // namespace korvel::probe
