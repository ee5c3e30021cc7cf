/*
 * Builds the ffmpeg arguments for one preview frame and keeps finished frames in memory under a
 * byte bound. Each cached frame has one map entry and one list node with the same key; the entry
 * holds an iterator to its node, so the two must be added and removed together. The byte total
 * follows them, and one mutex guards all three.
 */
#include "player/probe/preview_frames.h"

#include <cstdio>

namespace korvel::probe {

ToolCommand PreviewFrameCommand(const std::string& ffmpeg, const std::string& path, long long timeMs,
                                const std::string& imageFile) {
    char seconds[32];
    // Whole seconds, then milliseconds padded to three digits: 83045 gives "83.045", where an
    // unpadded remainder would read as 83.45.
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", timeMs / 1000, timeMs % 1000);
    // A 1920x1080 picture becomes 160x90: the width reaches its limit first.
    const std::string fit = "scale=w=" + std::to_string(kPreviewWidth) + ":h=" + std::to_string(kPreviewHeight) +
                            ":force_original_aspect_ratio=decrease:force_divisible_by=2:flags=fast_bilinear";
    // One decoding thread: a grab never takes the cores the playing video needs.
    return ToolCommand{{ffmpeg, "-nostdin", "-v", "error", "-y", "-threads", "1", "-noaccurate_seek", "-ss", seconds, "-i",
                        FileArgument(path), "-map", "0:v:0", "-an", "-sn", "-dn", "-frames:v", "1", "-vf", fit, "-f",
                        "image2", imageFile}};
}

PreviewCache::Key PreviewCache::keyOf(const std::string& path, const FileStamp& stamp, long long timeMs) {
    return {path, stamp.size, stamp.mtimeNs, stamp.inode, stamp.ctimeNs, timeMs};
}

std::optional<QImage> PreviewCache::Find(const std::string& path, const FileStamp& stamp, long long timeMs) {
    std::lock_guard lock(mutex_);
    const auto found = frames_.find(keyOf(path, stamp, timeMs));
    if (found == frames_.end()) return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator stored in the map entry stays
    // valid.
    recency_.splice(recency_.begin(), recency_, found->second.use);
    return found->second.picture;
}

void PreviewCache::Store(const std::string& path, const FileStamp& stamp, long long timeMs, const QImage& frame) {
    const auto size = static_cast<std::size_t>(frame.sizeInBytes());
    // A frame larger than the whole bound would push out all others and still not fit.
    if (frame.isNull() || size > maxBytes_) return;
    std::lock_guard lock(mutex_);
    Key key = keyOf(path, stamp, timeMs);
    // A frame stored again under the same key is taken out first, so its bytes are not counted
    // twice.
    if (const auto found = frames_.find(key); found != frames_.end()) {
        bytes_ -= static_cast<std::size_t>(found->second.picture.sizeInBytes());
        recency_.erase(found->second.use);
        frames_.erase(found);
    }
    // The list takes a copy of the key before the map entry takes the key itself by move.
    recency_.push_front(key);
    frames_.emplace(std::move(key), Frame{frame, recency_.begin()});
    bytes_ += size;
    // Ends before reaching the new frame, which is at the front and fits alone. With a bound of
    // 100, storing 40 beside 60 (oldest) and 30 makes 130; dropping the 60 leaves 70.
    while (bytes_ > maxBytes_) {
        const auto oldest = frames_.find(recency_.back());
        bytes_ -= static_cast<std::size_t>(oldest->second.picture.sizeInBytes());
        frames_.erase(oldest);
        recency_.pop_back();
    }
}

std::size_t PreviewCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t PreviewCache::frames() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

}  // namespace korvel::probe
