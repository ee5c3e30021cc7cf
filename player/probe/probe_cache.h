#pragma once
// A cache of probe results (the stream report and the entry picture) on disk, so adding a file
// that was probed before runs no tool. One file per entry, named by a hash of the media file's
// path and the thumbnail box; the entry holds its whole key (path, size, modification time,
// inode, change time, box, probe revision) and is used only while all of it still matches.
//
// Safe to use from several threads and several processes on one folder at once: an entry is
// written to a fresh private file and renamed into place, so a reader sees a whole entry or
// none; a damaged one fails its checksum and is dropped.
//
// Entry layout (integers little-endian):
//   "KORVPRB2"  u32 revision  i32 box width  i32 box height  u64 size  i64 mtime (ns)
//   u64 inode  i64 ctime (ns)  u32 path length, path   u32 picture format (QImage::Format)   u32 report length, report
//   u32 picture length, picture (PNG; empty for no picture)   SHA-256 of all that came before

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace korvel::probe {

// Bumped whenever the probe's reading of a file changes, so older entries are ignored.
inline constexpr int kProbeRevision = 1;

struct CachedProbe {
    std::string report;
    QImage picture;
};

// What identifies the content of a file without reading it. Size and modification time can be
// copied onto another file (`touch -r`); the inode and the change time cannot: a file renamed
// over the old one has another inode, one rewritten in place a new change time.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t inode = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class ProbeCache {
public:
    // folder is created (mode 0700, missing parents too) on the first store; maxBytes bounds the
    // folder's total size. An empty folder makes a cache that holds nothing.
    explicit ProbeCache(std::string folder, std::uint64_t maxBytes = 256ull << 20, int revision = kProbeRevision);

    // $XDG_CACHE_HOME/korvel, else $HOME/.cache/korvel (a relative XDG_CACHE_HOME is ignored);
    // empty when neither is known.
    static std::string DefaultFolder();
    // The stamp of a regular file (links followed); nullopt for anything else (missing, FIFO,
    // folder, device), which is never cached.
    static std::optional<FileStamp> StampOf(const std::string& path);

    // The entry for this file as it is now; nullopt when none, stale or damaged (a damaged entry
    // is removed). A hit marks the entry as recently used.
    std::optional<CachedProbe> Find(const std::string& path, QSize thumbBox) const;
    // Best effort, never throws: a folder that cannot be made or written means no cache (one
    // warning on korvel.cache per cache, not one per file). Stores the file as it is now.
    void Store(const std::string& path, QSize thumbBox, const CachedProbe& value);
    // Stores only when the file still has the stamp it had before it was probed, so a file
    // changed during the probe is not cached with its old reading.
    void Store(const std::string& path, QSize thumbBox, const CachedProbe& value, const FileStamp& probedAs);

    const std::string& folder() const { return folder_; }
    // Where this file's entry lives (whether or not there is one).
    std::string EntryPath(const std::string& path, QSize thumbBox) const;

private:
    void Warn(const std::string& what);
    void Trim(std::uint64_t written);

    std::string folder_;
    std::uint64_t maxBytes_;
    int revision_;
    std::mutex trimMutex_;
    std::optional<std::uint64_t> knownTotal_;  // the folder's size as last counted, plus writes since
    unsigned storesSinceCount_ = 0;
    std::atomic<bool> warned_{false};
};

}  // namespace korvel::probe
