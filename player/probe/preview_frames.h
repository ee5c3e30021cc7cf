#pragma once
// The progress bar's preview frames: the ffmpeg command that grabs one small frame from a
// keyframe near a moment, and a bounded cache of the frames grabbed, kept per file.

#include "player/probe/probe_cache.h"
#include "player/probe/tool_runner.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace korvel::probe {

// The box preview frames are fitted into, proportions kept (ffmpeg turns a rotated stream
// upright first).
inline constexpr int kPreviewWidth = 160;
inline constexpr int kPreviewHeight = 120;

// The command that writes the frame of path at timeMs as a small JPEG: the seek goes before the
// input and is not made exact, so ffmpeg reads from the keyframe before the moment and decodes
// that one frame only, whatever the file's length.
ToolCommand PreviewFrameCommand(const std::string& ffmpeg, const std::string& path, long long timeMs,
                                const std::string& imageFile);

// Frames by file and moment. A file is known by its path and stamp, so a file changed on disk
// gets fresh frames. Bounded by the bytes of its pictures: the least recently used frame goes
// first. Safe to use from several threads.
class PreviewCache {
public:
    explicit PreviewCache(std::size_t maxBytes = 24u << 20) : maxBytes_(maxBytes) {}

    std::optional<QImage> Find(const std::string& path, const FileStamp& stamp, long long timeMs);
    void Store(const std::string& path, const FileStamp& stamp, long long timeMs, const QImage& frame);

    std::size_t bytes() const;
    std::size_t frames() const;

private:
    struct Key {
        std::string path;
        std::uint64_t size;
        std::int64_t mtimeNs;
        std::uint64_t inode;
        std::int64_t ctimeNs;
        long long timeMs;
        auto operator<=>(const Key&) const = default;
    };
    static Key keyOf(const std::string& path, const FileStamp& stamp, long long timeMs);
    using Recency = std::list<Key>;  // most recent first
    struct Frame {
        QImage picture;
        Recency::iterator use;
    };

    const std::size_t maxBytes_;
    mutable std::mutex mutex_;
    std::map<Key, Frame> frames_;  // ordered by path first: one file's frames lie together
    Recency recency_;
    std::size_t bytes_ = 0;
};

}  // namespace korvel::probe
