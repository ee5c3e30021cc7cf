/*
 * Keeps the resume positions in memory and mirrors them to one JSON file. Loading replaces the
 * whole state; switching resuming on or off, remembering and forgetting change the list in memory
 * and then write the whole file again. The list runs from oldest to newest, which both loading and
 * remembering rely on when they trim from the front. Failures to read or write are logged rather
 * than passed to the caller, and the store goes on working from memory.
 */
#include "player/core/resume_store.h"

#include "platform/system/atomic_file.h"
#include "platform/system/xdg_folders.h"
#include "player/core/tolerant.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvel::core {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
constexpr int kFormat = 1;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file yields the target's size and time.
    // A failed call, a folder or a device yields none.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005.
    return FileIdentity{static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A capacity of 0 is raised to 1, so remember never drops the entry it has just added.
ResumeStore::ResumeStore(fs::path file, std::size_t capacity) : file_(std::move(file)), capacity_(std::max<std::size_t>(capacity, 1)) {}

fs::path ResumeStore::DefaultFile() {
    const fs::path state = sys::XdgFolder(sys::XdgBase::State);
    return state.empty() ? fs::path() : state / "korvel" / "resume.json";
}

void ResumeStore::load() {
    // The defaults are set first, so each early return or failed parse below leaves an enabled,
    // empty store instead of earlier contents.
    enabled_ = true;
    entries_.clear();
    if (file_.empty()) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;  // none yet
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const Json json = Json::parse(text.str());
        if (json.at("format").get<int>() != kFormat) throw std::runtime_error("an unknown format");
        // The choice and the entries are gathered in locals and taken over only after the loop. A
        // missing key or wrong type throws, and then nothing half read is kept.
        bool enabled = json.at("resume").get<bool>();
        std::vector<Entry> entries;
        for (const Json& item : json.at("files")) {
            Entry entry{item.at("path").get<std::string>(),
                        {item.at("size").get<std::uint64_t>(), item.at("mtime").get<std::int64_t>()},
                        item.at("ms").get<double>()};
            // A position no file can have is not one to start at.
            if (entry.path.empty() || !std::isfinite(entry.timeMs) || entry.timeMs <= 0) continue;
            // For a path listed twice, the later item wins and takes the newer place.
            std::erase_if(entries, [&](const Entry& e) { return e.path == entry.path; });
            entries.push_back(std::move(entry));
        }
        // With a capacity of 300 and 302 entries read, the first two, the oldest, are erased.
        if (entries.size() > capacity_) entries.erase(entries.begin(), entries.end() - static_cast<long>(capacity_));
        enabled_ = enabled;
        entries_ = std::move(entries);
    } catch (const std::exception& error) {
        if (!warnedDamaged_) logSkippedStep(("reading the resume positions in " + file_.string()).c_str(), error.what());
        warnedDamaged_ = true;
    }
}

void ResumeStore::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) entries_.clear();
    // Saving after the clear removes the positions from the file as well, not just from memory.
    save();
}

std::optional<double> ResumeStore::positionOf(const std::string& path, const FileIdentity& identity) const {
    if (!enabled_) return std::nullopt;
    for (const Entry& entry : entries_)
        if (entry.path == path && entry.identity == identity) return entry.timeMs;
    return std::nullopt;
}

void ResumeStore::remember(const std::string& path, const FileIdentity& identity, double timeMs) {
    if (!enabled_ || path.empty() || !std::isfinite(timeMs) || timeMs <= 0) return;
    // Removing the earlier entry keeps paths unique and lets the new one move to the newest end.
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
    entries_.push_back({path, identity, timeMs});
    // One erase is enough, since the list was within capacity before this push.
    if (entries_.size() > capacity_) entries_.erase(entries_.begin());
    save();
}

void ResumeStore::forget(const std::string& path) {
    // An unknown path causes no write.
    if (std::erase_if(entries_, [&](const Entry& e) { return e.path == path; }) > 0) save();
}

void ResumeStore::save() {
    if (file_.empty()) return;
    Json files = Json::array();
    for (const Entry& entry : entries_)
        files.push_back({{"path", entry.path}, {"size", entry.identity.size}, {"mtime", entry.identity.mtimeNs},
                         {"ms", std::llround(entry.timeMs)}});
    const Json json = {{"format", kFormat}, {"resume", enabled_}, {"files", std::move(files)}};
    // Paths are kept as they are: a name that is not UTF-8 is written with replacement marks
    // rather than refused, and so never matches again (it only loses its position).
    const std::string text = json.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
    // Mode 0600 keeps the list of played paths readable by its owner only. On failure the entries
    // stay in memory, and the next save tries again without a second warning.
    if (const auto error = sys::WriteFileAtomically(file_, text, sys::SystemFileCalls(), 0600)) {
        if (!warnedWrite_) logSkippedStep("keeping the resume positions", error->message.c_str());
        warnedWrite_ = true;
    }
}

}  // namespace korvel::core
