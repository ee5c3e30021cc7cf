#pragma once
// Where each file was left: a small store of play positions keyed by path, size and
// modification time (a file changed since is a new file), newest last and bounded (the oldest
// are dropped), with the on/off choice of resuming beside them. Kept as one JSON file under the
// state folder, written atomically; a damaged file is ignored and a file that cannot be written
// only costs the positions, each with one warning per run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvel::core {

struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The size and modification time of a regular file; none for anything else.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class ResumeStore {
public:
    static constexpr std::size_t kDefaultCapacity = 300;

    // file: empty keeps everything for this run only.
    explicit ResumeStore(std::filesystem::path file, std::size_t capacity = kDefaultCapacity);

    // $XDG_STATE_HOME/korvel/resume.json, else $HOME/.local/state/korvel/resume.json (a relative
    // XDG_STATE_HOME is ignored); empty when neither names a folder.
    static std::filesystem::path DefaultFile();

    // Reads the file; a missing one is an empty store, a damaged one too (with its warning).
    void load();

    bool enabled() const { return enabled_; }
    // Turning resuming off forgets every position.
    void setEnabled(bool enabled);

    // The position of this file as it is now, if one is kept.
    std::optional<double> positionOf(const std::string& path, const FileIdentity& identity) const;
    // Keeps the position (as the newest entry), replacing the path's earlier one.
    void remember(const std::string& path, const FileIdentity& identity, double timeMs);
    void forget(const std::string& path);

    std::size_t size() const { return entries_.size(); }
    // How many warnings were given (damaged file, failed write): at most one of each.
    int warnings() const { return static_cast<int>(warnedDamaged_) + static_cast<int>(warnedWrite_); }

private:
    struct Entry {
        std::string path;
        FileIdentity identity;
        double timeMs = 0;
    };
    void save();

    std::filesystem::path file_;
    std::size_t capacity_;
    bool enabled_ = true;
    std::vector<Entry> entries_;  // oldest first
    bool warnedDamaged_ = false;
    bool warnedWrite_ = false;
};

}  // namespace korvel::core
