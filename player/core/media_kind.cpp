/*
 * Scans the media information line by line for stream lines and notes whether sound and picture
 * occur; both public questions are answered from that one scan.
 */
#include "player/core/media_kind.h"

namespace korvel::core {

namespace {
struct StreamKinds {
    bool sound = false;
    bool picture = false;
};

StreamKinds streamKinds(std::string_view info) {
    StreamKinds kinds;
    // One "Stream n (Audio)" or "Stream n (Video)" line per stream, each at a line's start.
    for (std::size_t at = 0; at < info.size();) {
        std::size_t end = info.find('\n', at);
        if (end == std::string_view::npos) end = info.size();
        std::string_view line = info.substr(at, end - at);
        // A carriage return left at the end would make the suffix tests below fail.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The "Stream information" heading shares the prefix but describes no stream.
        if (line.starts_with("Stream ") && !line.starts_with("Stream information")) {
            if (line.ends_with(" (Video)")) kinds.picture = true;
            if (line.ends_with(" (Audio)")) kinds.sound = true;
        }
        // After a last line without a newline this passes the size, which ends the loop.
        at = end + 1;
    }
    return kinds;
}
}  // namespace

bool IsSoundOnly(std::string_view info) {
    const StreamKinds kinds = streamKinds(info);
    return kinds.sound && !kinds.picture;
}

bool NamesPictureStream(std::string_view info) { return streamKinds(info).picture; }

}  // namespace korvel::core
